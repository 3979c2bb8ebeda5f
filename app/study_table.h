#pragma once
// The program's table of studies: for every study its ids, names, texts,
// version, flags, GxP settings file and the modules it uses, each named with
// the module file that provides it.

#include <cstdint>

class StudyList;

struct ModuleDescriptor
{
    const char* name; // "Separator" and "Preview" are reserved, without file
    const char* file; // module file with its extension; a PDF for manuals
};

struct StudyDescriptor
{
    uint16_t studyId;
    int16_t familyId;
    int16_t dataId;
    const char* name;
    const char* menuText;
    const char* description;
    uint32_t version; // major in the high 16 bits, minor in the low 16 bits
    uint16_t flags;   // 0x0001 GxP study, 0x0400 Undo and Redo offered
    const char* masterControl;
    const char* glpFile;
    // Each list ends at its first null entry.
    const ModuleDescriptor* documents[16];
    const ModuleDescriptor* controls[12];
    const ModuleDescriptor* manuals[10];
    const ModuleDescriptor* extensions[11];
};

// The rows in table order, ended by a null entry.
extern const StudyDescriptor* const kStudyTable[];

// The study used when no current study is configured.
constexpr uint16_t kDefaultStudyId = 1000;

// Appends one Study per row to the list (sorted by study id), with the
// row's running number from 1 as its ordinal.
void FillStudyList(StudyList& list);
