/*
 * Turns typed text into scaled integers and back, and lets arrows step them. A step goes from the
 * toolkit's spin box to the field's virtual Up or Down, where a numeric field parses its text,
 * adds the spin size, clamps, writes the text again and then calls the handler. The formatter
 * reaches the edit field through mpField, which must be set before a value can show. Parsing
 * depends on the separators and unit in force, so the setters that change these read the value
 * first. SpinButton stands apart: it steps a plain number without any text.
 */
#include "platform/sv/field.h"

#include "platform/sv/application.h"
#include "platform/sv/res_mgr.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace SV {

namespace {

// Stops at 10^18, the largest power of ten that fits in int64_t.
int64_t Pow10(uint16_t n)
{
    int64_t p = 1;
    for (uint16_t i = 0; i < n && i < 18; ++i)
        p *= 10;
    return p;
}

// Takes 64 bits so that callers can pass a sum before it is narrowed. The limits are put in order
// first because std::clamp requires min <= max.
int32_t Clamp(int64_t v, int32_t nMin, int32_t nMax)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::min(nMin, nMax), std::max(nMin, nMax)));
}

} // namespace

// The toolkit spin box of a spin field: its arrows and the Up and Down keys
// call the field.
class SvSpinBox : public QAbstractSpinBox
{
public:
    // lineEdit() is protected in QAbstractSpinBox; Edit needs the inner line edit as well as the
    // box.
    QLineEdit* Edit() const { return lineEdit(); }
    void stepBy(int nSteps) override
    {
        // Null until the SpinField constructor body runs and again after its destructor; steps are
        // then ignored.
        if (!mpField) return;
        for (int i = 0; i < std::abs(nSteps); ++i)
            nSteps > 0 ? mpField->Up() : mpField->Down();
    }
    // Both arrows stay enabled at the limits; the clamping in ImplSpin is what stops the value
    // there.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    SpinField* mpField = nullptr;
};

NumericFormatter::NumericFormatter() : maIntl(Application::GetAppInternational()) {}
NumericFormatter::~NumericFormatter() = default;

// Raises the stored value only. The text stays as it is until the next SetValue or Reformat, while
// GetValue already clamps what it parses.
void NumericFormatter::SetMin(int32_t nMin)
{
    mnMin = nMin;
    if (mnLastValue < nMin) mnLastValue = nMin;
}

void NumericFormatter::SetMax(int32_t nMax)
{
    mnMax = nMax;
    if (mnLastValue > nMax) mnLastValue = nMax;
}

void NumericFormatter::SetDecimalDigits(uint16_t nDigits)
{
    mnDigits = std::min<uint16_t>(nDigits, 9);
    // The integer is kept, not the number shown: 150 reads 1.50 with two digits and 15.0 with one.
    if (mpField) SetValue(mnLastValue);
}

void NumericFormatter::SetUseThousandSep(bool bUse)
{
    mbThousandSep = bUse;
    // TextToValue skips thousand separators whether or not they are switched on, so the old text
    // still parses here.
    if (mpField) Reformat();
}

void NumericFormatter::SetInternational(const International& rIntl)
{
    // Must come before the new separators are stored: 1,50 typed with a decimal comma would be
    // misread or rejected under a decimal point.
    const int32_t n = GetValue();
    maIntl = rIntl;
    if (mpField) SetValue(n);
}

void NumericFormatter::SetValue(int32_t nValue)
{
    mnLastValue = Clamp(nValue, mnMin, mnMax);
    if (mpField) mpField->SetText(CreateFieldText(mnLastValue));
}

int32_t NumericFormatter::GetValue() const
{
    int32_t n;
    if (mpField && TextToValue(mpField->GetText(), n)) return Clamp(n, mnMin, mnMax);
    return mnLastValue;
}

// Compares numbers, not text: typing 1.5 over 1.50 does not count as a change.
bool NumericFormatter::IsValueModified() const
{
    return GetValue() != mnLastValue;
}

// Goes through SetValue, so the typed number becomes the new last value, the one IsValueModified
// compares with.
void NumericFormatter::Reformat()
{
    int32_t n;
    if (mpField && TextToValue(mpField->GetText(), n))
        SetValue(n);
    else
        SetValue(mnLastValue);
}

// With two digits, comma grouping and the unit cm, -1234567 splits into 12345 and 67 and gives
// -12,345.67 cm. The sign is added separately because -50 has the integer part 0 and must still
// read -0.50.
String NumericFormatter::CreateFieldText(int32_t nValue) const
{
    const int64_t nScale = Pow10(mnDigits);
    const int64_t nAbs = std::llabs(static_cast<int64_t>(nValue));
    std::string aInt = std::to_string(nAbs / nScale);
    // Works from the right so that an insertion does not shift the positions still to come:
    // 1234567 gets separators at 4, then 1. Stopping at i > 0 keeps 123 from starting with one.
    if (mbThousandSep && maIntl.GetNumThousandSep())
        for (int i = static_cast<int>(aInt.size()) - 3; i > 0; i -= 3)
            aInt.insert(static_cast<size_t>(i), 1, maIntl.GetNumThousandSep());
    std::string s = nValue < 0 ? "-" + aInt : aInt;
    if (mnDigits) {
        std::string aFrac = std::to_string(nAbs % nScale);
        s += maIntl.GetNumDecimalSep();
        // Leading zeros of the fraction are lost in to_string: 105 leaves 5, which has to become
        // 05.
        s += std::string(mnDigits - aFrac.size(), '0') + aFrac;
    }
    String aText{std::string_view(s)};
    const String aSuffix = ImplGetSuffix();
    if (!aSuffix.IsEmpty()) {
        const char c = aSuffix.GetChar(0);
        if (c != '"' && c != '\'' && c != '%') aText += " ";
        aText += aSuffix;
    }
    return aText;
}

// Reads an optional sign, digits and an optional unit; rValue is left untouched on failure. With
// two digits, -1.255 cm gives 1 and 25, the third decimal rounds up, and the result is -126.
bool NumericFormatter::TextToValue(const String& rText, int32_t& rValue) const
{
    std::string s = rText.StdString();
    // Without the unit and the blanks around it.
    const String aSuffix = ImplGetSuffix();
    auto trim = [](std::string& t) {
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
            t.pop_back();
        size_t b = t.find_first_not_of(" \t");
        t.erase(0, b == std::string::npos ? t.size() : b);
    };
    trim(s);
    // The unit may be missing and its case is ignored. Another unit is not converted: 12 mm in a
    // cm field fails at the letter m.
    if (!aSuffix.IsEmpty() && s.size() >= aSuffix.Len() &&
        String(std::string_view(s).substr(s.size() - aSuffix.Len())).IEquals(aSuffix)) {
        s.resize(s.size() - aSuffix.Len());
        trim(s);
    }
    size_t i = 0;
    bool bNeg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) bNeg = s[i++] == '-';
    int64_t nInt = 0, nFrac = 0;
    uint16_t nFracDigits = 0;
    bool bDigits = false, bPoint = false, bRoundUp = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            bDigits = true;
            if (!bPoint) {
                nInt = std::min<int64_t>(nInt * 10 + (c - '0'), int64_t(1) << 40);
            } else if (nFracDigits < mnDigits) {
                nFrac = nFrac * 10 + (c - '0');
                // Counts one past mnDigits so that later digits are ignored: with two digits,
                // 1.2549 is decided by the 4 and gives 125.
                ++nFracDigits;
            } else if (nFracDigits == mnDigits) {
                bRoundUp = c >= '5'; // the first digit beyond decides
                ++nFracDigits;
            }
        } else if (c == maIntl.GetNumDecimalSep() && !bPoint) {
            bPoint = true;
        } else if (c == maIntl.GetNumThousandSep() && !bPoint && c != 0) {
            continue;
        } else {
            return false;
        }
    }
    // Accepts .5 but rejects an empty text, a lone sign or a lone point.
    if (!bDigits) return false;
    // Brings a short fraction to full scale: 1.5 with two digits needs 50, not 5.
    while (nFracDigits < mnDigits) {
        nFrac *= 10;
        ++nFracDigits;
    }
    // Rounding up carries into the integer part: 1.995 with two digits is 100 + 99 + 1 = 200.
    int64_t v = nInt * Pow10(mnDigits) + nFrac + (bRoundUp ? 1 : 0);
    if (bNeg) v = -v;
    rValue = Clamp(v, INT32_MIN, INT32_MAX);
    return true;
}

// The value comes last so that it is formatted with the record's digits and clamped to its limits.
void NumericFormatter::ImplLoad(const ResEntry* pRecord)
{
    if (!pRecord) return;
    if (pRecord->Has("digits")) SetDecimalDigits(static_cast<uint16_t>(pRecord->Attr("digits")));
    if (pRecord->Has("min")) SetMin(pRecord->Attr("min"));
    if (pRecord->Has("max")) SetMax(pRecord->Attr("max"));
    if (pRecord->Has("value")) SetValue(pRecord->Attr("value"));
}

namespace {
SvSpinBox* MakeSpin()
{
    auto* p = new SvSpinBox;
    p->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    p->setKeyboardTracking(true);
    return p;
}
} // namespace

SpinField::SpinField(Window* pParent, uint32_t nStyle) : SpinField(pParent, nStyle, RSC_SPINBUTTON)
{
}

SpinField::SpinField(Window* pParent, const ResId& rResId)
    : SpinField(pParent, rResId, RSC_SPINBUTTON)
{
}

SpinField::SpinField(Window* pParent, uint32_t nStyle, uint16_t nResType)
    : SpinField(pParent, nStyle, nResType, MakeSpin())
{
}

SpinField::SpinField(Window* pParent, const ResId& rResId, uint16_t nResType)
    : SpinField(pParent, rResId, nResType, MakeSpin())
{
}

// The public constructors end up here or in the ResId twin, so that a single new box can be passed
// to Edit both as the widget and as the source of its line edit. pSpin must come from MakeSpin, as
// the casts rely on it.
SpinField::SpinField(Window* pParent, uint32_t nStyle, uint16_t nResType, QAbstractSpinBox* pSpin)
    : Edit(pParent, nStyle, pSpin, static_cast<SvSpinBox*>(pSpin)->Edit(), nResType)
{
    static_cast<SvSpinBox*>(pSpin)->mpField = this;
}

SpinField::SpinField(Window* pParent, const ResId& rResId, uint16_t nResType,
                     QAbstractSpinBox* pSpin)
    : Edit(pParent, rResId, pSpin, static_cast<SvSpinBox*>(pSpin)->Edit(), nResType)
{
    static_cast<SvSpinBox*>(pSpin)->mpField = this;
}

// Cuts the link back, so that a box still alive after the field no longer calls it.
SpinField::~SpinField()
{
    // A field may outlive its widget, which goes with the parent's.
    if (auto* pSpin = static_cast<SvSpinBox*>(ImplGetWidget())) pSpin->mpField = nullptr;
}

void SpinField::Up()
{
    maUpHdl.Call(this);
}
void SpinField::Down()
{
    maDownHdl.Call(this);
}
Link SpinField::ChangeUpHdl(const Link& rLink)
{
    return std::exchange(maUpHdl, rLink);
}
Link SpinField::ChangeDownHdl(const Link& rLink)
{
    return std::exchange(maDownHdl, rLink);
}

QAbstractSpinBox* SpinField::ImplGetSpinBox() const
{
    return static_cast<QAbstractSpinBox*>(ImplGetWidget());
}

NumericField::NumericField(Window* pParent, uint32_t nStyle)
    : NumericField(pParent, nStyle, RSC_NUMERICFIELD)
{
}

NumericField::NumericField(Window* pParent, const ResId& rResId)
    : NumericField(pParent, rResId, RSC_NUMERICFIELD)
{
}

NumericField::NumericField(Window* pParent, uint32_t nStyle, uint16_t nResType)
    : SpinField(pParent, nStyle, nResType)
{
    ImplInitLimits();
}

NumericField::NumericField(Window* pParent, const ResId& rResId, uint16_t nResType)
    : SpinField(pParent, rResId, nResType)
{
    ImplInitLimits();
}

NumericField::~NumericField()
{
    ImplSetField(nullptr);
}

// Called from the constructor bodies, when both bases exist. The field is attached first so that
// values loaded show in the text. First and Last copy the limits as they are now; a later SetMin
// or SetMax does not move them.
void NumericField::ImplInitLimits()
{
    ImplSetField(this);
    const ResEntry* e = ImplGetRecord();
    ImplLoad(e);
    mnFirst = e && e->Has("first") ? e->Attr("first") : GetMin();
    mnLast = e && e->Has("last") ? e->Attr("last") : GetMax();
    if (!e || !e->Has("value")) SetValue(std::clamp(0, GetMin(), GetMax()));
}

// Adds in 64 bits so that a step near INT32_MAX cannot wrap. Min and max win over First and Last:
// 95 plus 10 with Last 100 and max 98 gives 100, then 98. A typed value beyond Last is pulled back
// to it even by Down.
void NumericField::ImplSpin(int32_t nDelta)
{
    const int64_t v = static_cast<int64_t>(GetValue()) + nDelta;
    SetValue(Clamp(Clamp(v, mnFirst, mnLast), GetMin(), GetMax()));
}

// The handler runs after the step, so it reads the new value; it is called even when a limit kept
// the value unchanged.
void NumericField::Up()
{
    ImplSpin(mnSpinSize);
    SpinField::Up();
}

void NumericField::Down()
{
    ImplSpin(-mnSpinSize);
    SpinField::Down();
}

void NumericField::LoseFocus()
{
    Reformat();
}

MetricField::MetricField(Window* pParent, uint32_t nStyle)
    : NumericField(pParent, nStyle, RSC_METRICFIELD)
{
}

// The base constructor formats without a unit, as the ImplGetSuffix override is not yet active
// there. SetUnit writes the text again, so value 25 with unit 2 shows 25 cm.
MetricField::MetricField(Window* pParent, const ResId& rResId)
    : NumericField(pParent, rResId, RSC_METRICFIELD)
{
    if (const ResEntry* e = ImplGetRecord())
        if (e->Has("unit")) SetUnit(static_cast<FieldUnit>(e->Attr("unit")));
}

MetricField::~MetricField() = default;

// Only the label changes, without conversion: 5 mm becomes 5 cm. Reading after the change would
// fail on the old unit and lose what was typed.
void MetricField::SetUnit(FieldUnit eUnit)
{
    const int32_t n = GetValue();
    meUnit = eUnit;
    SetValue(n);
}

void MetricField::SetCustomUnitText(const String& rText)
{
    const int32_t n = GetValue();
    maCustomUnit = rText;
    SetValue(n);
}

String MetricField::GetUnitText() const
{
    // Indexed by FieldUnit, so the order must match the enum. The null entry is FUNIT_CUSTOM,
    // which returns before the lookup.
    static const char* const aNames[] = {"",   "mm", "cm", "m",  "km",    "twip", "pt",
                                         "pi", "\"", "'",  "mi", nullptr, "%"};
    if (meUnit == FUNIT_CUSTOM) return maCustomUnit;
    return meUnit <= FUNIT_PERCENT ? String(aNames[meUnit]) : String();
}

String MetricField::ImplGetSuffix() const
{
    return GetUnitText();
}

SpinButton::SpinButton(Window* pParent, uint32_t nStyle)
    : Control(pParent, nStyle, new QWidget, RSC_SPINBUTTON)
{
    ImplInit();
}

SpinButton::SpinButton(Window* pParent, const ResId& rResId)
    : Control(pParent, rResId, new QWidget, RSC_SPINBUTTON)
{
    ImplInit();
    if (const ResEntry* e = ImplGetRecord()) {
        // The range goes first, since SetValue clamps to the range in force.
        SetRange(e->Attr("min", 0, mnMin), e->Attr("max", 0, mnMax));
        SetValue(e->Attr("value", 0, mnValue));
    }
}

SpinButton::~SpinButton() = default;

void SpinButton::ImplInit()
{
    QWidget* w = ImplGetWidget();
    auto* pLayout = new QVBoxLayout(w);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    for (bool bUp : {true, false}) {
        auto* b = new QToolButton(w);
        b->setArrowType(bUp ? Qt::UpArrow : Qt::DownArrow);
        // A button held down keeps emitting clicked, so the value keeps stepping.
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        pLayout->addWidget(b);
        // Up and Down are virtual, so an override in a derived class also gets the clicks.
        QObject::connect(b, &QToolButton::clicked, b, [this, bUp] { bUp ? Up() : Down(); });
    }
}

void SpinButton::Up()
{
    SetValue(mnValue + mnStep);
    maUpHdl.Call(this);
}

void SpinButton::Down()
{
    SetValue(mnValue - mnStep);
    maDownHdl.Call(this);
}

Link SpinButton::ChangeUpHdl(const Link& rLink)
{
    return std::exchange(maUpHdl, rLink);
}
Link SpinButton::ChangeDownHdl(const Link& rLink)
{
    return std::exchange(maDownHdl, rLink);
}

// Accepts the bounds in either order, keeping mnMin <= mnMax as std::clamp in SetValue requires,
// then pulls the current value into the new range.
void SpinButton::SetRange(int32_t nMin, int32_t nMax)
{
    mnMin = std::min(nMin, nMax);
    mnMax = std::max(nMin, nMax);
    SetValue(mnValue);
}

// Does not call the handlers; only Up and Down do.
void SpinButton::SetValue(int32_t nValue)
{
    mnValue = std::clamp(nValue, mnMin, mnMax);
}

} // namespace SV
