// The slide result table on a two-channel synthetic slide in "Microarray":
// one sub-column per channel, each channel's "Integral" against numpy's
// sum over the spot's circle in that channel, and "Ratio", "Log Ratio"
// and "Expression" of the second channel against the master channel as
// numpy computes them from the spots' normalised values (f / e, log2 of it,
// the ratio or -1 / ratio below 1); the master's own ratio is 1.
#include "array/grid/spotting_matrix_info.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/lines/line_list_util.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/array_setting_commands.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include "testing/source_dir.h"

#include <cmath>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

class MultiPart : public MultiGrayScaleImage, public XDocData
{
public:
    explicit MultiPart(XData* data) : XDocData(nullptr, XID_ARRAY_MULTI_IMAGE, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return static_cast<MultiGrayScaleImage*>(this); }
    bool HasData() const override { return true; }
};

class SlideTable : public ArrayTableTest
{
protected:
    // A new two-channel slide of flat channels under the grid (its
    // settings those of a new evaluation).
    XData* NewSlide(const GridData& grid)
    {
        auto* data = new XData(&app, 1, false);
        data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
        data->ApplyStudy(app.GetStudyList()->GetActiveStudy());
        auto part = std::make_unique<MultiPart>(data);
        const std::vector<uint16_t> flat(size_t(W) * H, 100);
        for (int c = 0; c < 2; ++c) {
            SmartImageFileAccess access = Image("ch" + std::to_string(++images) + ".raw",
                                                Header(W, H, 16), imagetest::Words(flat));
            EXPECT_EQ(part->LoadChannel(access, MultiGrayScaleImage::ChannelParameter(), false),
                      XERR_NONE);
        }
        data->AddDocData(part.release(), true);
        EXPECT_EQ(doc->CreateMissingDocData(*data), 0);
        // The grid's settings are those of a new evaluation.
        Table(data).GetArrayData() = grid;
        data->InitData(INITDATA_NEW);
        Table(data).GetArrayData().InitGrid(15);
        return data;
    }
};

// A new slide takes its spot diameters from the grid's pitch once the grid
// has spots, while its diameter is the built-in 200 (200 pixels on an image
// without a resolution) or the 10 pixels a spot definition left at its
// default diameter hands it; a diameter the user sets stays, and so does a
// spot definition's own diameter; the built-in default itself stays.
TEST_F(SlideTable, ANewSlidesSpotDiameterComesFromTheGridsPitch)
{
    UseStudy(STUDY_MICROARRAY);
    EXPECT_EQ(SlideAlignmentParameter().GetSpotDiameter(), 200) << "the stored default";
    const auto pitchOf = [](GridArray& g) {
        const std::vector<GridDot*> dots = gridtest::Dots(g);
        return std::hypot(double(dots[1]->GetPosition().X()) - dots[0]->GetPosition().X(),
                          double(dots[1]->GetPosition().Y()) - dots[0]->GetPosition().Y());
    };
    const struct
    {
        const char* what;
        double radius;  // of the spot definition
        int32_t handed; // the diameter the definition handed the slide; 0 none
        bool follows;
    } cases[] = {
        {"no diameter handed", 6, 0, true},
        {"the definition's default diameter", SpottingMatrixInfo::DEFAULT_RADIUS, 10, true},
        {"a definition's own diameter", 6, 13, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<GridData> grid = Grid(2, 3, c.radius);
        XData* data = NewSlide(*grid);
        auto& table = dynamic_cast<SlideResultsDocData&>(Table(data));
        const auto diameter = [&] {
            return table.GetArrayData().GetSlideAlignmentParameter().GetSpotDiameter();
        };
        const double pitch = pitchOf(table.GetArrayData());
        ASSERT_GT(pitch, 4.0);
        EXPECT_NEAR(SlideResultsDocData::SpotPitch(table.GetArrayData()), pitch, 1e-9);
        if (c.handed > 0) {
            SlideAlignmentParameter handed = table.GetArrayData().GetSlideAlignmentParameter();
            handed.SetSpotDiameter(c.handed);
            table.GetArrayData().SetSlideAlignmentParameter(handed);
        }
        table.UpdateChanges(GridDocData::CHG_OVERLAY);
        if (!c.follows) {
            EXPECT_EQ(diameter(), c.handed);
            EXPECT_FALSE(table.DiametersFollowGrid());
            grids.push_back(std::move(grid));
            continue;
        }
        EXPECT_EQ(diameter(), std::lround(pitch / 2)) << "pixels: the image has no resolution";
        const SlideAlignmentParameter& followed = table.GetArrayData().GetSlideAlignmentParameter();
        EXPECT_LE(followed.GetMinDiameter(), followed.GetSpotDiameter());
        EXPECT_GE(followed.GetMaxDiameter(), followed.GetSpotDiameter());
        EXPECT_LT(followed.GetMaxDiameter(), std::lround(pitch) + 1) << "no larger than a cell";
        // Moved spots keep following; the user's diameter stays.
        table.UpdateChanges(GridDocData::CHG_OVERLAY);
        EXPECT_EQ(diameter(), std::lround(pitch / 2));
        SlideAlignmentParameter own = table.GetArrayData().GetSlideAlignmentParameter();
        own.SetSpotDiameter(7);
        ASSERT_TRUE(ChangeSlideAlignmentParameterCommand(*data, &table, own).Do());
        table.UpdateChanges(GridDocData::CHG_OVERLAY);
        EXPECT_EQ(diameter(), 7);
        EXPECT_FALSE(table.DiametersFollowGrid());
        grids.push_back(std::move(grid));
    }
}

// Regression: the ratios of a slide carry its normalisation (a GenePix
// list brings a trimmed data range, and ratios read 1.57 times their truth
// on a slide whose channels differ in a third of the spots) while the
// headers said "Ratio" alone. The headers name the normalisation and follow
// a new one, also its undo.
TEST_F(SlideTable, TheRatioHeadersNameTheNormalisationOfTheRatios)
{
    UseStudy(STUDY_MICROARRAY);
    std::unique_ptr<GridData> grid = Grid(2, 3, 3);
    XData* data = NewSlide(*grid);
    GridDocData& table = Table(data);
    const auto name = [&](unsigned short id) {
        const XColumn* c = table.GetColumns().ColumnById(id);
        return c ? c->GetName().StdString() : std::string("<none>");
    };
    EXPECT_EQ(name(57), "Ratio (No Normalisation)");
    EXPECT_EQ(name(59), "Log Ratio (No Normalisation)");
    NormalisationParameter p = table.GetArrayData().GetNormalisationParameter();
    p.SetMethod(NormalisationParameter::METHOD_DATA_RANGE);
    ASSERT_TRUE(ChangeNormalisationParameterCommand(*data, &table, p).Do());
    EXPECT_EQ(name(57), "Ratio (Data Range)");
    EXPECT_EQ(name(59), "Log Ratio (Data Range)");
    EXPECT_EQ(table.GetColumns().ColumnById(57)->GetHeader().StdString(), "Ratio (Data Range)");
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(name(57), "Ratio (No Normalisation)");
    grids.push_back(std::move(grid));
}

TEST_F(SlideTable, ChannelsRatiosAndExpressionAgainstNumpy)
{
    UseStudy(STUDY_MICROARRAY);
    std::unique_ptr<GridData> grid = Grid(2, 3);
    // Channel 0: amplitude 1000; channel 1: amplitude 250 to 4000 by spot.
    const std::vector<uint16_t> c0 = GaussSpots(*grid, W, H, 100, 1000, 1.5);
    std::vector<uint16_t> c1(size_t(W) * H, 80);
    {
        int k = 0;
        for (const GridDot* dot : gridtest::Dots(*grid)) {
            const double amplitude = 250.0 * double(1 << (k++ % 5));
            const auto p = dot->GetPosition();
            for (int32_t y = std::max(0, p.Y() - 20); y < std::min(H, p.Y() + 21); ++y)
                for (int32_t x = std::max(0, p.X() - 20); x < std::min(W, p.X() + 21); ++x) {
                    const double dx = x - p.X(), dy = y - p.Y();
                    c1[size_t(y) * W + size_t(x)] = uint16_t(
                        std::lround(c1[size_t(y) * W + size_t(x)] +
                                    amplitude * std::exp(-(dx * dx + dy * dy) / (2 * 1.5 * 1.5))));
                }
        }
    }
    auto* data = new XData(&app, 1, false);
    data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
    data->ApplyStudy(app.GetStudyList()->GetActiveStudy());
    auto part = std::make_unique<MultiPart>(data);
    for (const std::vector<uint16_t>* values :
         {&c0, static_cast<const std::vector<uint16_t>*>(&c1)}) {
        SmartImageFileAccess access = Image("ch" + std::to_string(++images) + ".raw",
                                            Header(W, H, 16), imagetest::Words(*values));
        ASSERT_EQ(part->LoadChannel(access, MultiGrayScaleImage::ChannelParameter(), false),
                  XERR_NONE);
    }
    data->AddDocData(part.release(), true);
    ASSERT_EQ(doc->CreateMissingDocData(*data), 0);
    GridDocData& table = Table(data);
    ASSERT_NE(dynamic_cast<SlideResultsDocData*>(&table), nullptr) << "the slide variant";
    table.GetArrayData() = *grid;
    data->InitData(INITDATA_NEW);
    EXPECT_EQ(table.GetArrayData().GetChannels(), 2);
    table.GetArrayData().InitGrid(15);
    table.UpdateChanges(GridDocData::CHG_OVERLAY);
    ASSERT_EQ(table.GetRowCount(), 12);
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    const XColumn* ratio = table.GetColumns().ColumnById(57);
    ASSERT_NE(ratio, nullptr);
    EXPECT_EQ(ratio->GetSubCount(), 2) << "one sub-column per channel";

    // numpy: the channels' sums over each spot's circle, then the rule on
    // the normalised values the table holds.
    std::ostringstream runs, normalised;
    CircleLineListHashTable circles;
    for (int32_t r = 0; r < 12; ++r) {
        const GridDot* dot = table.GetRowDot(r);
        ImageLineList circle = circles.GetCircle(dot->GetValues(0).GetDiameter());
        circle.MoveBy(dot->GetPosition().X(), dot->GetPosition().Y());
        for (const ImageLineSegment& s : circle)
            runs << r << ' ' << s.GetY() << ' ' << s.GetXs() << ' ' << s.GetXe() << '\n';
        normalised.precision(17);
        normalised << dot->GetValues(0).GetNormalized() << ' ' << dot->GetValues(1).GetNormalized()
                   << '\n';
    }
    WriteBytes(m_dir / "runs.txt", runs.str());
    WriteBytes(m_dir / "norm.txt", normalised.str());
    for (int c = 0; c < 2; ++c)
        WriteBytes(m_dir / ("c" + std::to_string(c) + ".u2"),
                   std::string(reinterpret_cast<const char*>((c ? c1 : c0).data()), c0.size() * 2));
    const std::string out =
        Python(R"(
import sys
import numpy as np
w, h, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
chans = [np.fromfile(folder + '/c%d.u2' % c, dtype='<u2').reshape(h, w).astype(float) for c in (0, 1)]
masks = {}
for line in open(folder + '/runs.txt'):
    g, y, xs, xe = map(int, line.split())
    m = masks.setdefault(g, np.zeros((h, w), dtype=bool))
    if 0 <= y < h:
        m[y, max(xs, 0):min(xe, w - 1) + 1] = True
norm = np.loadtxt(folder + '/norm.txt').reshape(-1, 2)
for g in sorted(masks):
    e, f = norm[g]
    ratio = f / e
    expression = ratio if ratio >= 1 else -1 / ratio
    print(repr(chans[0][masks[g]].sum()), repr(chans[1][masks[g]].sum()), repr(ratio),
          repr(np.log2(ratio)), repr(expression))
)",
               std::to_string(W) + " " + std::to_string(H) + " '" + m_dir.Path() + "'");
    const auto rows = arraytest::Rows(out);
    ASSERT_EQ(rows.size(), 12u) << out;
    for (int32_t r = 0; r < 12; ++r) {
        SCOPED_TRACE(r);
        const auto& n = rows[size_t(r)];
        EXPECT_EQ(Value(table, 4, r, 0), std::stod(n[0])) << "Integral, channel 0";
        EXPECT_EQ(Value(table, 4, r, 1), std::stod(n[1])) << "Integral, channel 1";
        EXPECT_NEAR(Value(table, 57, r, 1), std::stod(n[2]), 1e-12 * std::stod(n[2])) << "Ratio";
        EXPECT_NEAR(Value(table, 59, r, 1), std::stod(n[3]), 1e-12) << "Log Ratio";
        EXPECT_NEAR(Value(table, 58, r, 1), std::stod(n[4]), 1e-12 * std::abs(std::stod(n[4])))
            << "Expression";
        EXPECT_EQ(Value(table, 57, r, 0), 1.0) << "the master against itself";
    }
    grids.push_back(std::move(grid));
}

// The image-file formats with the TIFF plug-in besides the test plug-in.
class SlidePages : public SlideTable
{
protected:
    std::string IniText() const override
    {
        std::string text = SlideTable::IniText();
        const std::string group = "[ImageFormats]\n";
        return text.insert(text.find(group) + group.size(), "tif=vmtif510.dll\n");
    }
};

// Regression: the channels of a slide whose channels are the pages of one
// file (the example slide as File > Open shows it) were named after the
// image files they do not have: the Array Schematic's and the scatter
// plots' channel lists held two blank entries. They take the pages' names,
// as the channel dialog shows them: the titles the TIFF plug-in gives the
// pages ("Cy5" of "Cy5 (635 nm)", "Channel 2" of a page without one).
TEST_F(SlidePages, ChannelsThatArePagesOfOneFileAreNamedByTheirPages)
{
    UseStudy(STUDY_MICROARRAY);
    const std::string untitled = m_dir / "untitled.tif";
    (void)Python(R"(
import sys
import numpy as np
import tifffile
with tifffile.TiffWriter(sys.argv[1]) as t:
    for v in (100, 200):
        t.write(np.full((24, 32), v, dtype='<u2'), metadata=None)
)",
                 "'" + untitled + "'");
    const struct
    {
        std::string file;
        const char* names[2];
    } cases[] = {
        {VexaTest::SourceDir() + "/examples/slide-two-channel.tif", {"Cy5", "Cy3"}},
        {untitled, {"Channel 1", "Channel 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        XERROR e = XERR_NONE;
        SmartLoadableFromLibrary<ImageFileAccess> access(
            ImageFileAccess::Make(S(c.file), "", &e, false));
        ASSERT_TRUE(access) << e;
        ASSERT_EQ(access->Open(SV::DirEntry(S(c.file)), XFILE_READ, false), XERR_NONE);
        // Both pages as the channel dialog hands them over.
        MultiGrayScaleImage::ChannelParameterCollection pages;
        for (short page = 0; page < 2; ++page) {
            MultiGrayScaleImage::ChannelParameter p;
            p.SetImageFileIndex(page);
            p.MakeDescription(uint32_t(page));
            pages.AddChannel(p);
        }
        auto* data = new XData(&app, 1, false);
        data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
        data->ApplyStudy(app.GetStudyList()->GetActiveStudy());
        auto part = std::make_unique<MultiPart>(data);
        ASSERT_EQ(part->LoadImage(access, pages, false), XERR_NONE);
        data->AddDocData(part.release(), true);
        ASSERT_EQ(doc->CreateMissingDocData(*data), 0);
        data->InitData(INITDATA_NEW);
        const GridData& grid = Table(data).GetArrayData();
        ASSERT_EQ(grid.GetChannels(), 2);
        for (short ch = 0; ch < 2; ++ch)
            EXPECT_EQ(grid.GetChannelInfo(ch).GetName().StdString(), c.names[ch]);
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
