#pragma once
// Standard methods: a calibration method ("Quantity", "Fragment Size", ...)
// with its standard value lists, the equations it allows and its default
// equation; and the methods of one calibration control with the current
// selection, stored as the standard methods file (".std", labelled text).
// Names are compared without regard to case throughout.

#include "base/persist/text_loader.h"
#include "calibration/cali_std_value_list.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <vector>

namespace SV {
class ListBox;
}

// The text of the "user defined" entry of the standard list boxes.
extern const char* const CALI_USER_DEFINED_TEXT;

class CaliStdMethod : public SV::LinkHdl, public TLoadData
{
public:
    static constexpr short npos = -1;
    using iterator = std::vector<CaliStdValueList>::iterator;
    using const_iterator = std::vector<CaliStdValueList>::const_iterator;

    // Method flags.
    static constexpr unsigned short USER_DEFINED = 0x0001; // "user defined" offered first
    static constexpr unsigned short NO_EQUATION = 0x0002;  // equation id 0 offered first
    static constexpr unsigned short CAN_EDIT = 0x0004;     // lists editable, taken from the file

    // Empty texts, flags 5, no current list, no equation, default equation 0.
    CaliStdMethod();
    // The same with equation 1 enabled and the default.
    CaliStdMethod(const SV::String& name, const SV::String& alias);
    CaliStdMethod(const CaliStdMethod&) = default;
    CaliStdMethod(CaliStdMethod&&) noexcept = default;
    CaliStdMethod& operator=(const CaliStdMethod&) = default;
    CaliStdMethod& operator=(CaliStdMethod&&) noexcept = default;
    ~CaliStdMethod() override;

    // Standard lists (GetEntry and [] do not check the index).
    short GetCount() const { return short(m_lists.size()); }
    CaliStdValueList& GetEntry(short i) { return m_lists[size_t(i)]; }
    const CaliStdValueList& GetEntry(short i) const { return m_lists[size_t(i)]; }
    CaliStdValueList& operator[](short i) { return m_lists[size_t(i)]; }
    const CaliStdValueList& operator[](short i) const { return m_lists[size_t(i)]; }
    iterator begin() { return m_lists.begin(); }
    iterator end() { return m_lists.end(); }
    const_iterator begin() const { return m_lists.begin(); }
    const_iterator end() const { return m_lists.end(); }
    void AddEntry(const CaliStdValueList& list) { m_lists.push_back(list); }
    void Remove(iterator it);
    void RemoveAt(short i);
    void Resize(short n);
    // Position of the first list with the name of list, else -1.
    short Find(const CaliStdValueList& list) const;
    void Remove(const CaliStdValueList& list);
    short GetIndexByName(const SV::String& name) const;
    CaliStdValueList* GetStdValueListByName(const SV::String& name);
    const CaliStdValueList* GetStdValueListByName(const SV::String& name) const;

    // Current list (-1 none).
    short GetCurrentIndex() const { return m_current; }
    void SetCurrentIndex(short i) { m_current = i; }
    void SetCurrentStdValueList(const SV::String& name) { m_current = GetIndexByName(name); }
    CaliStdValueList* GetCurrentStdValueList();
    const CaliStdValueList* GetCurrentStdValueList() const;
    // Takes over the other method's lists and current list; the rest stays.
    void Paste(const CaliStdMethod& other);

    const SV::String& GetName() const { return m_name; }
    void SetName(const SV::String& s) { m_name = s; }
    const SV::String& GetAlias() const { return m_alias; }
    void SetAlias(const SV::String& s) { m_alias = s; }
    // Captions of the calibration graph's x (standard) and y (signal) axes.
    const SV::String& GetStdAxis() const { return m_stdAxis; }
    void SetStdAxis(const SV::String& s) { m_stdAxis = s; }
    const SV::String& GetSignalAxis() const { return m_signalAxis; }
    void SetSignalAxis(const SV::String& s) { m_signalAxis = s; }

    unsigned short GetFlags() const { return m_flags; }
    void SetFlags(unsigned short f) { m_flags = f; }
    void AddFlags(unsigned short f) { m_flags |= f; }
    void ClearFlags(unsigned short f) { m_flags &= ~f; }
    bool HasAllFlags(unsigned short f) const { return (m_flags & f) == f; }
    bool HasUserDefined() const { return HasAllFlags(USER_DEFINED); }
    bool WithNoEquation() const { return HasAllFlags(NO_EQUATION); }
    bool CanEdit() const { return HasAllFlags(CAN_EDIT); }

    // Equations by pool id 0 to 11 (other ids are never enabled).
    void EnableEquation(short id, bool on);
    bool HasEquation(short id) const;
    short GetEquationId() const { return m_equationId; }
    void SetEquationId(short id) { m_equationId = id; }
    SV::String GetEquationName() const;
    // The pool's id of the name (0 for a name the pool does not know).
    void SetEquationByName(const SV::String& name);

    // List names in order, "user defined" first when withUser; selects the
    // current list's name, else position 0.
    void FillStdBox(SV::ListBox* box, bool withUser) const;
    // The current list's values, or an empty box.
    void FillValueBox(SV::ListBox* box) const;
    // The enabled equations 1 to 11, after the pool's id 0 when withNone;
    // the default equation is selected only with withNone.
    void FillEquationBox(SV::ListBox* box, bool withNone) const;

    // Writing: "Name", "Alias", "Flags", "Index", the block "Calibration"
    // and a "Standard" block per list. Reading: the same without
    // "Calibration"; each "Standard" block appends a list (LoadStd).
    void Registrate(TLoadList* list, int access, void* arg) override;
    void LoadStd(TLoader* loader, void*);
    // The names of the enabled equations 1 to 11, each quoted with ";".
    void WriteCalibration(TLoader* loader, void*);

private:
    std::vector<CaliStdValueList> m_lists;
    SV::String m_name;
    SV::String m_alias;
    SV::String m_stdAxis;
    SV::String m_signalAxis;
    unsigned short m_flags = USER_DEFINED | CAN_EDIT;
    short m_current = -1;
    bool m_equations[12] = {};
    short m_equationId = 0;
};

class CaliStdMethodList : public SV::LinkHdl, public TLoadData
{
public:
    static constexpr short npos = -1;
    using iterator = std::vector<CaliStdMethod>::iterator;
    using const_iterator = std::vector<CaliStdMethod>::const_iterator;

    CaliStdMethodList() = default;
    CaliStdMethodList(const CaliStdMethodList&) = default;
    CaliStdMethodList& operator=(const CaliStdMethodList&) = default;
    ~CaliStdMethodList() override;

    short GetCount() const { return short(m_methods.size()); }
    CaliStdMethod& GetEntry(short i) { return m_methods[size_t(i)]; }
    const CaliStdMethod& GetEntry(short i) const { return m_methods[size_t(i)]; }
    CaliStdMethod& operator[](short i) { return m_methods[size_t(i)]; }
    const CaliStdMethod& operator[](short i) const { return m_methods[size_t(i)]; }
    iterator begin() { return m_methods.begin(); }
    iterator end() { return m_methods.end(); }
    const_iterator begin() const { return m_methods.begin(); }
    const_iterator end() const { return m_methods.end(); }
    void AddEntry(const CaliStdMethod& m) { m_methods.push_back(m); }
    void Remove(iterator it);
    void RemoveAt(short i);
    void Resize(short n);
    short Find(const CaliStdMethod& m) const;
    void Remove(const CaliStdMethod& m);

    short GetCurrentIndex() const { return m_current; }
    void SetCurrentIndex(short i) { m_current = i; }
    const SV::String& GetName() const { return m_name; }
    void SetName(const SV::String& s) { m_name = s; }

    // The first method whose name, then alias, is the text; -1 or null.
    short GetIndexByName(const SV::String& name) const;
    CaliStdMethod* GetMethodByName(const SV::String& name);
    const CaliStdMethod* GetMethodByName(const SV::String& name) const;
    void SetCurrentStdMethod(const SV::String& name) { m_current = GetIndexByName(name); }
    CaliStdMethod* GetCurrentStdMethod();
    const CaliStdMethod* GetCurrentStdMethod() const;
    CaliStdValueList* GetCurrentStdValueList();
    const CaliStdValueList* GetCurrentStdValueList() const;
    // A current method with all bits of f.
    bool HasFlags(unsigned short f) const;

    void FillMethodBox(SV::ListBox* box) const;
    void FillStdBox(SV::ListBox* box, bool withUser) const;
    void FillValueBox(SV::ListBox* box) const;
    void FillEquationBox(SV::ListBox* box, bool withNone) const;

    // Writing: a "Method" block per method. Reading: each "Method" block is
    // read into a fresh method (LoadMethod); an editable method of this
    // list with that name or alias takes its standard lists and current
    // list; everything else of the file is dropped.
    void Registrate(TLoadList* list, int access, void* arg) override;
    void LoadMethod(TLoader* loader, void*);

private:
    std::vector<CaliStdMethod> m_methods;
    SV::String m_name;
    short m_current = -1;
};
