#pragma once
// The one pool of default parameter sets of the current study: what new
// evaluations start with and what modules register for printing, exporting,
// protocol printing and automatic exporting. The chosen setting of each set
// is remembered in the preferences ini, the values in set files.

#include "base/param/parameter_pool.h"
#include "platform/sv/sv_string.h"

#include <functional>

namespace SV {
class Config;
}
class Parameter;
class ParameterSet;
class ParameterCollection;

class DefaultParameter : public ParameterPool
{
public:
    using Initialiser = std::function<int(Parameter&)>;

    ~DefaultParameter() override;

    static void Init();
    static void Terminate();
    static DefaultParameter* Instance() { return m_instance; }
    // Replaces the instance by one for the study (its registrations drop).
    static void InitStudy(const SV::String& studyName);

    static void LoadConfig(SV::Config& config);
    static void SaveConfig(SV::Config& config);
    static void SetParameterInSet(const SV::String& setName, const ParameterCollection& collection);
    static void SetParameterSet(const ParameterSet& set);
    static void RemoveParameter(short id);
    static void InitParameter(const SV::String& setName, short id, const Initialiser& initialiser);

    static const char* PrintName();
    static const char* ExportName();
    static const char* ProtocolPrintName();
    static const char* AutoExportName();

    // The configuration folder holding the set files (the application's).
    static void SetConfigPath(const SV::String& path) { configPath_ = path; }
    static const SV::String& GetConfigPath() { return configPath_; }

private:
    explicit DefaultParameter(const SV::String& studyName);

    SV::String m_printName;
    SV::String m_exportName;
    SV::String m_autoExportName;
    SV::String m_protocolPrintName;

    static DefaultParameter* m_instance;
    static SV::String configPath_;
};

// The chosen setting of every set of the pool from the config's current
// group, then the set's values from that setting's file.
void LoadParameterSetting(SV::Config& config, ParameterPool& pool);
void SaveParameterSetting(SV::Config& config, const ParameterPool& pool);
