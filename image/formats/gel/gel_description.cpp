#include "image/formats/gel/gel_description.h"

#include <cstdlib>
#include <cstring>

void ParseGelDescription(PropertyList& list, ImageFormatInfo& info, const SV::String* texts)
{
    const SV::String& description = texts[5];
    list = PropertyList((texts[3] + " Parameter").GetStr());
    list.ParseString(description);
    if (list.GetCount() == 0) {
        list = PropertyList("Essential measurement parameters");
        list.ParseString(description);
        if (list.FindProperty("Scan resolution") != PropertyList::npos) {
            // Micrometres as a whole number; what follows the digits is
            // ignored.
            const double size = std::atol(list.GetProperty("Scan resolution").GetStr()) / 1000.0;
            info.SetXResolution(size);
            info.SetYResolution(size);
            info.SetResolutionUnit(3);
        }
    }
    if (list.GetCount() == 0) {
        const SV::String text = std::strncmp(description.GetStr(), "Parameter", 9) == 0
                                    ? description
                                    : "Parameter\n" + description;
        list = PropertyList("Parameter");
        list.ParseString(text);
        if (std::strstr(text.GetStr(), "Cy3")) {
            info.SetExcitation(532);
            info.SetEmission("Cy3");
            info.SetImageTitle("Cy3");
        }
        if (std::strstr(text.GetStr(), "Cy5")) {
            info.SetExcitation(635);
            info.SetEmission("Cy5");
            info.SetImageTitle("Cy5");
        }
    }
    // Free lines of text are no comment part: only a marked comment keeps
    // a list without entries (free text ends as the comment below).
    const bool marked = std::strstr(description.GetStr(), "Comment:") ||
                        std::strstr(description.GetStr(), "Annotation:") ||
                        std::strstr(description.GetStr(), "Notes=");
    if (list.GetCount() == 0 && (list.GetComment().IsEmpty() || !marked)) list = PropertyList();
    auto pick = [&](const char* name, const SV::String& fallback) {
        return list.FindProperty(name) != PropertyList::npos ? list.GetProperty(name) : fallback;
    };
    info.SetDevice(pick("Device", texts[3]));
    info.SetManufactor(pick("Manufactor", texts[4]));
    info.SetSoftware(pick("Software", texts[1]));
    info.SetOperator(pick("Scan Operator", texts[2]));
    for (const char* name :
         {"Device", "Manufactor", "Software", "Scan Operator", "Scan Date", "Image Digest"})
        while (list.FindProperty(name) != PropertyList::npos)
            list.RemoveProperty(name);
    if (list.GetCount() == 0 && list.GetIdentification().IsEmpty() && list.GetComment().IsEmpty())
        list.SetComment(description);
}
