/*
 * Creates the nine text members and the one flag of an array list's header.
 */
#include "array/grid/array_description_parameter.h"

#include "base/param/typed_parameter.h"

ArrayDescriptionParameter::ArrayDescriptionParameter(short id)
    : ParameterCollection(SV::String("ArrayDescription"), id, COUNT)
{
    static const char* const kKeys[] = {"Filename",
                                        "Identifier",
                                        "ArrayName",
                                        "ArrayRevision",
                                        "ArraySupplier",
                                        "ArrayerSoftware",
                                        "ArrayerSoftwareVersion",
                                        "SlideBarCode",
                                        "Watermark"};
    // The keys stand in the order of the enum, and the id is the index plus one: FILENAME, index
    // 0, gets id 1 and WATERMARK, index 8, gets id 9. A key moved alone would pair a getter with
    // the wrong text.
    for (int i = 0; i < VERIFIED; ++i)
        setParameterAtIndex(i, StringParameter(kKeys[i], short(i + 1), SV::String()));
    setParameterAtIndex(VERIFIED, BoolParameter("Verified", 10, false));
}

ArrayDescriptionParameter::~ArrayDescriptionParameter() = default;
