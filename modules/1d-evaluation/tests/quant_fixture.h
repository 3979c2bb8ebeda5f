#pragma once
// What the quantity calibration's tests share: the gel evaluation of the
// window tests with the quantity calibration document (21) and its control
// (121) of the test program, a gel of nine bands of known heights in three
// lanes, standards set through the undoable command, the stored bytes of
// the evaluation's 1D and calibration parts, and fits of the standards
// computed by numpy and R from the same numbers.
#include "base/persist/load_data.h"
#include "base/persist/loader.h"
#include "calcurves/calibration.h"
#include "data1d/peak/peak.h"
#include "framework/extension/x_ctl_list.h"
#include "modules/1d-evaluation/quant_cali_control.h"
#include "modules/1d-evaluation/quant_cali_doc.h"
#include "modules/1d-evaluation/quant_std_commands.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace d1test {

class QuantTest : public ScreenTest
{
protected:
    QuantTest()
    {
        cali = new D1CaliDoc(DynamicLibrary(), "vxd1_510test", D1CaliDoc::NAME);
        app.GetXDocList()->Append(cali);
        cali->InitMenuIds(600);
        cali->InitDocDataXIds();
        cali->CreateXDocument();
        control = new D1CaliCtl(DynamicLibrary(), "vxd1_510test", D1CaliCtl::NAME);
        app.GetXCtlList()->Append(control);
    }
    ~QuantTest() override
    {
        if (data) data->CloseAllWindow(true);
        cali->DestroyXDocument();
    }

    // Nine bands in three lanes (x 30, 60, 90) at y 40, 100 and 160, of
    // heights roughly, not exactly, in proportion to the tests' quantities.
    static std::vector<Band> QuantityGel()
    {
        std::vector<Band> bands;
        const double heights[3][3] = {
            {4000, 8500, 15000}, {6500, 11000, 19000}, {3200, 9000, 22000}};
        for (int l = 0; l < 3; ++l)
            for (int b = 0; b < 3; ++b)
                bands.push_back({30.0 + 30 * l, 40.0 + 60 * b, 5, 5, heights[l][b]});
        return bands;
    }
    // The gel as an evaluation, three lanes drawn and three bands each.
    void OpenGel(bool gxp = false)
    {
        if (gxp) study->SetFlags(0x7);
        tiff = WriteGel("quant.tif", QuantityGel());
        data = NewData(tiff);
        lanes = Lanes(data);
        trail = new TrailPart(data);
        data->AddDocData(trail);
        (void)Send(4, 1);
        DrawThree();
        for (LaneIndex l = 0; l < 3; ++l)
            for (int b = 0; b < 3; ++b)
                (void)AddBand(l, 20 + 60 * b, 50 + 60 * b);
        (void)app.MsgToAll(LaneDoc::XID, 1003, 0, data);
    }
    D1CaliDocData* Cali() const { return D1CaliDoc::GetD1CaliDocData(data); }
    Calibration& First() const { return *Cali()->GetCalibration(0); }
    Peak& BandAt(LaneIndex lane, PeakIndex band) { return *Profile(lane).PeakAt(band); }
    // A standard typed for a band (no dialog) through the undoable command.
    bool SetStd(LaneIndex lane, PeakIndex band, double value)
    {
        SetStdValueCommand command(*data, lanes, Cali(), lane, 0, short(band), value,
                                   First().GetStdUnit(), nullptr);
        return command.Do();
    }
    void SetEquation(short id, int32_t flags = 0, short weight = 0)
    {
        First().SetEquationParam(EquationParam(id, flags, weight));
        (void)app.MsgToAll(D1CaliDoc::XID, 104, 0, data);
    }

    // The stored bytes of a part of the evaluation.
    std::string Stored(XDocData* part)
    {
        struct Holder : XLoadData
        {
            XDocData* part = nullptr;
            void Registrate(XLoadList* list, short mode, void* user) override
            {
                part->Registrate(list, mode, user);
            }
        };
        Holder holder;
        holder.part = part;
        const std::string file = dir / ("part" + std::to_string(++m_stored) + ".bin");
        {
            XLoader writer(file.c_str(), XLOAD_SAVE);
            EXPECT_EQ(writer.Write(&holder), XERR_NONE);
            (void)writer.Close();
        }
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Empty when equal, else where two stored forms first differ.
    static std::string Difference(const std::string& a, const std::string& b)
    {
        if (a == b) return {};
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        std::ostringstream out;
        out << "sizes " << a.size() << " and " << b.size() << ", first difference at byte " << i;
        return out.str();
    }
    // The 1D and the calibration parts as stored.
    std::string Snapshot() { return Stored(lanes) + "|" + Stored(Cali()); }

    D1CaliDoc* cali = nullptr;
    D1CaliCtl* control = nullptr;

private:
    int m_stored = 0;
};

} // namespace d1test
