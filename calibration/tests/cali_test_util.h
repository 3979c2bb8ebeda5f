#pragma once
// Helpers of the calibration document tests: a calibration document of the
// test program (extension id 21, "1D Quantity Calibration") on a detached
// evaluation with or without audit trail, and standards made from a known
// curve.

#include "calibration/cali_ctl.h"
#include "calibration/cali_doc.h"
#include "framework/tests/files_test_util.h"
#include "testing/source_dir.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace calitest {

constexpr short kCaliXId = 21;

// The module resources of the tests (panels, dialogs), read from disk.
inline const char* ResourceFile()
{
    static const std::string file =
        VexaTest::SourceDir() + "/calibration/tests/cali_fixture.res";
    return file.c_str();
}

class TestCaliDoc : public CaliDoc
{
public:
    explicit TestCaliDoc(bool resources = false)
        : CaliDoc(DynamicLibrary(), resources ? ResourceFile() : "", "1D Quantity Calibration",
                  resources ? 1 : 0)
    {
        SetName(SV::String("1D Quantity Calibration"));
        AddUniqueXID(kCaliXId);
    }
    short XId() const override { return kCaliXId; }
    XDocData* NewDocData(short xid, XData* data) override
    {
        return xid == kCaliXId ? new CaliDocData(this, xid, data, 1) : nullptr;
    }
    bool NewDoc(XData* data, void* a, void* b) override
    {
        if (data) CreateMissingDocData(*data);
        return XDocument::NewDoc(data, a, b);
    }
    XDocWin* NewWindow(XData& data) override { return new CaliDocWindow(this, data); }
};

// The 1D module's control: method Quantity with two standard lists,
// equations 1, 2, 4, 7, 9 and 11 (default 2), control flags 0x1AE.
class TestCaliCtl : public CaliCtl
{
public:
    TestCaliCtl() : CaliCtl(DynamicLibrary(), ResourceFile(), "1D Calibration Control", 1)
    {
        SetName(SV::String("1D Calibration Control"));
        CaliStdMethod m(SV::String("Quantity"), SV::String("Quantity"));
        m.SetFlags(5);
        for (short id : {1, 2, 4, 7, 9, 11})
            m.EnableEquation(id, true);
        m.SetEquationId(2);
        m.SetStdAxis(SV::String("Quantity"));
        m.SetSignalAxis(SV::String("Intensity"));
        CaliStdValueList a(SV::String("Std A"), SV::String("ng"), 2);
        for (double v : {0.5, 1.0, 2.0, 4.0})
            a.Add(v);
        a.SetCurrentIndex(0);
        CaliStdValueList b(SV::String("Std B"), SV::String("pmol"), 1);
        for (double v : {10.0, 20.0, 50.0})
            b.Add(v);
        m.AddEntry(a);
        m.AddEntry(b);
        m.SetCurrentIndex(0);
        GetMethodList().AddEntry(m);
        SetFileName(SV::String("d1-quant.std"));
        SetKindText(SV::String("Quantity"));
        SetCaliId(kCaliXId);
        SetControlFlags(0x1AE);
        // The test's own settings folder stands for the configuration folder.
        SetConfigFolder(SV::String(std::getenv("HOME")));
        LoadMethodList();
    }
    using CaliCtl::LoadMethodList;
    using CaliCtl::SetConfigFolder;
    using CaliCtl::SetControlFlags;
};

// An evaluation of `channels` channels with the calibration document's part
// and the counting part that records audit trails (flags 0x7: GxP).
struct CaliEvaluation
{
    explicit CaliEvaluation(uint16_t flags = 0, int channels = 1) : eval(40, flags)
    {
        eval.docs.Append(doc);
        eval.data.SetChannelCount(uint16_t(channels));
        eval.data.AddDocData(doc->NewDocData(kCaliXId, &eval.data));
        Data()->InitData(eval.data, INITDATA_NEW);
        doc->InitData(eval.data, INITDATA_NEW);
        Data()->SetXAxis(SV::String("Quantity"), SV::String("ng"), 2, 1.0);
        Data()->SetYAxis(SV::String("Intensity"), SV::String("counts"), 0, 1.0);
    }
    CaliDocData* Data() const { return dynamic_cast<CaliDocData*>(eval.data.GetDocData(kCaliXId)); }
    Calibration& First() const { return *Data()->GetCalibration(0); }
    // The change lines of every trail written so far.
    std::vector<std::string> TrailLines() const
    {
        std::vector<std::string> lines;
        for (const AuditTrailInfo& info : const_cast<filestest::Evaluation&>(eval).Part()->trails)
            for (const TrailChange& c : info)
                lines.push_back(c.text.StdString());
        return lines;
    }

    filestest::Evaluation eval;
    TestCaliDoc* doc = new TestCaliDoc; // owned by the list
};

// Standards x with y = a + b x.
inline void SetLine(Calibration& c, std::vector<double> x, double a, double b, short equation = 2)
{
    std::vector<double> y;
    for (double v : x)
        y.push_back(a + b * v);
    c.SetEquationParam(EquationParam(equation));
    c.SetStd(x.data(), y.data(), int(x.size()), false);
}

} // namespace calitest
