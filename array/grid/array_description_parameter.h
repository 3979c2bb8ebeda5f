/*
 * Gives typed access by name to a parameter collection with a fixed layout. The enum supplies the
 * index of each member, the constructor fills those places, and each getter or setter passes its
 * index on to the base collection. Text getters go through one private helper, so they share the
 * same fallback.
 */
#pragma once
// The descriptive header of an imported array list ("ArrayDescription", 10
// members): "Filename" (1), "Identifier" (2), "ArrayName" (3),
// "ArrayRevision" (4), "ArraySupplier" (5), "ArrayerSoftware" (6),
// "ArrayerSoftwareVersion" (7), "SlideBarCode" (8), "Watermark" (9), texts
// empty by default, and "Verified" (10) bool false: whether the list's
// watermark was confirmed.

#include "base/param/parameter_collection.h"

class ArrayDescriptionParameter : public ParameterCollection
{
public:
    // The order is shared with the key table in the constructor, which numbers the ids from it;
    // inserting a name in the middle shifts the ids of the members after it.
    enum : int
    {
        FILENAME,
        IDENTIFIER,
        ARRAY_NAME,
        ARRAY_REVISION,
        ARRAY_SUPPLIER,
        ARRAYER_SOFTWARE,
        ARRAYER_SOFTWARE_VERSION,
        SLIDE_BAR_CODE,
        WATERMARK,
        // Also the end of the text members: the constructor's loop runs up to this index, so a
        // further text belongs before it, together with a key in the table.
        VERIFIED,
        COUNT
    };

    explicit ArrayDescriptionParameter(short id = -1);
    ArrayDescriptionParameter(const ArrayDescriptionParameter&) = default;
    // Moves are declared because the declared destructor would otherwise keep the compiler from
    // supplying them, and a move would quietly become a copy.
    ArrayDescriptionParameter(ArrayDescriptionParameter&&) noexcept = default;
    ArrayDescriptionParameter& operator=(const ArrayDescriptionParameter&) = default;
    ArrayDescriptionParameter& operator=(ArrayDescriptionParameter&&) noexcept = default;
    ~ArrayDescriptionParameter() override;

    SV::String GetFilename() const { return Text(FILENAME); }
    void SetFilename(const SV::String& v) { setStringParameterValue(FILENAME, v); }
    SV::String GetIdentifier() const { return Text(IDENTIFIER); }
    void SetIdentifier(const SV::String& v) { setStringParameterValue(IDENTIFIER, v); }
    SV::String GetArrayName() const { return Text(ARRAY_NAME); }
    void SetArrayName(const SV::String& v) { setStringParameterValue(ARRAY_NAME, v); }
    SV::String GetArrayRevision() const { return Text(ARRAY_REVISION); }
    void SetArrayRevision(const SV::String& v) { setStringParameterValue(ARRAY_REVISION, v); }
    SV::String GetArraySupplier() const { return Text(ARRAY_SUPPLIER); }
    void SetArraySupplier(const SV::String& v) { setStringParameterValue(ARRAY_SUPPLIER, v); }
    SV::String GetArrayerSoftware() const { return Text(ARRAYER_SOFTWARE); }
    void SetArrayerSoftware(const SV::String& v) { setStringParameterValue(ARRAYER_SOFTWARE, v); }
    SV::String GetArrayerSoftwareVersion() const { return Text(ARRAYER_SOFTWARE_VERSION); }
    void SetArrayerSoftwareVersion(const SV::String& v)
    {
        setStringParameterValue(ARRAYER_SOFTWARE_VERSION, v);
    }
    SV::String GetSlideBarCode() const { return Text(SLIDE_BAR_CODE); }
    void SetSlideBarCode(const SV::String& v) { setStringParameterValue(SLIDE_BAR_CODE, v); }
    SV::String GetWatermark() const { return Text(WATERMARK); }
    // Stores the text alone: "Verified" keeps its value, so a caller that replaces the watermark
    // decides what becomes of the flag.
    void SetWatermark(const SV::String& v) { setStringParameterValue(WATERMARK, v); }
    bool GetVerified() const { return getBoolParameterValue(VERIFIED, false); }
    void SetVerified(bool v) { setBoolParameterValue(VERIFIED, v); }

private:
    // The empty string is the fallback handed to the base collection, so a getter's caller cannot
    // tell a missing text from an empty one.
    SV::String Text(int index) const { return getStringParameterValue(index, SV::String()); }
};
