#pragma once
// The GxP settings types, one per evaluation type, derived from GlpInfo:
//
//   D1GlpInfo               1D base (never made): lanes, peaks, background
//     D1DensitometryGlpInfo   1D densitometry: + quantity calibration
//       D1TlcGlpInfo          1D TLC: + TLC samples
//     D1RunlengthGlpInfo      run-length evaluation: + run-length calibration
//     D1EvaluationGlpInfo     1D evaluation: + run-length, + quantity calibration
//   D2GlpInfo               2D base (never made): picture, regions, calibration
//     D2DensitometryGlpInfo   2D densitometry
//     WbaGlpInfo              whole-body autoradiography (differs only in its dialog)
//     D2TlcGlpInfo            2D TLC: + TLC samples
//
// Their items, defaults, storage tags and listing lines are the tables of
// glp_items.h. CheckTrail of each type follows its rules over the reported
// trail tag (glp_trail_filter.h): the 1D types do not fall back to the
// base rule, the 2D types do for the tags they do not handle.

#include "modules/audit-trail/glp_info.h"

class StudyBase;

// A new settings object for the study's evaluation type (by its unique id:
// 2110, 2210, 2300, 3010, 5110, 5300; any other gives WbaGlpInfo), owned by
// the caller.
GlpInfo* CreateGlpInfo(const StudyBase& study);

class D1GlpInfo : public GlpInfo
{
public:
    bool CheckTrail(AuditTrailInfo& info) const override;

protected:
    D1GlpInfo() = default;
    D1GlpInfo(const D1GlpInfo&) = default;
};

class D1DensitometryGlpInfo : public D1GlpInfo
{
public:
    D1DensitometryGlpInfo();
    D1DensitometryGlpInfo(const D1DensitometryGlpInfo&) = default;
    GlpInfo* Clone() const override { return new D1DensitometryGlpInfo(*this); }
    DlgGlpInfo* CreateDialog(SV::Window* parent, uint8_t phase) const override;
    bool CheckTrail(AuditTrailInfo& info) const override;
    const GlpLayout& GetLayout() const override { return GLP_LAYOUT_D1_DENSITOMETRY; }
};

class D1TlcGlpInfo : public D1DensitometryGlpInfo
{
public:
    D1TlcGlpInfo();
    D1TlcGlpInfo(const D1TlcGlpInfo&) = default;
    GlpInfo* Clone() const override { return new D1TlcGlpInfo(*this); }
    DlgGlpInfo* CreateDialog(SV::Window* parent, uint8_t phase) const override;
    bool CheckTrail(AuditTrailInfo& info) const override;
    const GlpLayout& GetLayout() const override { return GLP_LAYOUT_D1_TLC; }
};

class D1RunlengthGlpInfo : public D1GlpInfo
{
public:
    D1RunlengthGlpInfo();
    D1RunlengthGlpInfo(const D1RunlengthGlpInfo&) = default;
    GlpInfo* Clone() const override { return new D1RunlengthGlpInfo(*this); }
    DlgGlpInfo* CreateDialog(SV::Window* parent, uint8_t phase) const override;
    bool CheckTrail(AuditTrailInfo& info) const override;
    const GlpLayout& GetLayout() const override { return GLP_LAYOUT_D1_RUNLENGTH; }
};

class D1EvaluationGlpInfo : public D1GlpInfo
{
public:
    D1EvaluationGlpInfo();
    D1EvaluationGlpInfo(const D1EvaluationGlpInfo&) = default;
    GlpInfo* Clone() const override { return new D1EvaluationGlpInfo(*this); }
    DlgGlpInfo* CreateDialog(SV::Window* parent, uint8_t phase) const override;
    bool CheckTrail(AuditTrailInfo& info) const override;
    const GlpLayout& GetLayout() const override { return GLP_LAYOUT_D1_EVALUATION; }
};

class D2GlpInfo : public GlpInfo
{
public:
    bool CheckTrail(AuditTrailInfo& info) const override;
    const GlpLayout& GetLayout() const override { return GLP_LAYOUT_D2; }

protected:
    D2GlpInfo();
    D2GlpInfo(const D2GlpInfo&) = default;
};

class D2DensitometryGlpInfo : public D2GlpInfo
{
public:
    D2DensitometryGlpInfo() = default;
    D2DensitometryGlpInfo(const D2DensitometryGlpInfo&) = default;
    GlpInfo* Clone() const override { return new D2DensitometryGlpInfo(*this); }
    DlgGlpInfo* CreateDialog(SV::Window* parent, uint8_t phase) const override;
};

class WbaGlpInfo : public D2GlpInfo
{
public:
    WbaGlpInfo() = default;
    WbaGlpInfo(const WbaGlpInfo&) = default;
    GlpInfo* Clone() const override { return new WbaGlpInfo(*this); }
    DlgGlpInfo* CreateDialog(SV::Window* parent, uint8_t phase) const override;
};

class D2TlcGlpInfo : public D2GlpInfo
{
public:
    D2TlcGlpInfo();
    D2TlcGlpInfo(const D2TlcGlpInfo&) = default;
    GlpInfo* Clone() const override { return new D2TlcGlpInfo(*this); }
    DlgGlpInfo* CreateDialog(SV::Window* parent, uint8_t phase) const override;
    bool CheckTrail(AuditTrailInfo& info) const override;
    const GlpLayout& GetLayout() const override { return GLP_LAYOUT_D2_TLC; }
};
