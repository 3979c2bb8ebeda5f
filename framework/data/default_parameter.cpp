/*
 * Manages a single pool of parameter sets behind static functions that do nothing, or return an
 * empty text, while no instance exists. Init or InitStudy creates the pool, callers add sets, and
 * LoadConfig then loads values for the sets present at that moment. SetConfigPath has to come
 * before LoadConfig, which looks for the set files in that folder. SaveConfig writes the name of
 * each set's chosen setting, not its values.
 */
#include "framework/data/default_parameter.h"

#include "base/param/parameter_set.h"
#include "base/param/parameter_set_file.h"
#include "platform/sv/config.h"

DefaultParameter* DefaultParameter::m_instance = nullptr;
SV::String DefaultParameter::configPath_;

namespace {

// An empty study name gives the bare word, such as "Print"; a study "Demo" gives "Demo Print".
SV::String Named(const SV::String& study, const char* word)
{
    return study.IsEmpty() ? SV::String(word) : study + " " + word;
}

} // namespace

DefaultParameter::DefaultParameter(const SV::String& studyName)
    : ParameterPool(SV::String("Default Parameter"), -1), m_printName(Named(studyName, "Print")),
      m_exportName(Named(studyName, "Export")),
      m_autoExportName(Named(studyName, "Automatic Export")),
      m_protocolPrintName(Named(studyName, "Protocol Print"))
{
    // The automatic export set exists from the start; for the other three names the constructor
    // creates no set.
    SetParameter(ParameterSet(m_autoExportName, 4));
}

DefaultParameter::~DefaultParameter() = default;

void DefaultParameter::Init()
{
    // An existing instance is kept with its sets, unlike in InitStudy.
    if (!m_instance) m_instance = new DefaultParameter(SV::String());
}

void DefaultParameter::Terminate()
{
    delete m_instance;
    m_instance = nullptr;
}

void DefaultParameter::InitStudy(const SV::String& studyName)
{
    // Pointers obtained earlier from Instance() or from the name functions must not be used after
    // this, as they belong to the deleted instance.
    delete m_instance;
    m_instance = new DefaultParameter(studyName);
}

void DefaultParameter::LoadConfig(SV::Config& config)
{
    if (m_instance) LoadParameterSetting(config, *m_instance);
}

void DefaultParameter::SaveConfig(SV::Config& config)
{
    if (m_instance) SaveParameterSetting(config, *m_instance);
}

void DefaultParameter::SetParameterInSet(const SV::String& setName,
                                         const ParameterCollection& collection)
{
    if (m_instance) m_instance->SetParameter(setName, collection);
}

void DefaultParameter::SetParameterSet(const ParameterSet& set)
{
    if (m_instance) m_instance->SetParameter(set);
}

void DefaultParameter::RemoveParameter(short id)
{
    if (m_instance) m_instance->RemoveParameterForId(id);
}

void DefaultParameter::InitParameter(const SV::String& setName, short id,
                                     const Initialiser& initialiser)
{
    if (!m_instance || !initialiser) return;
    ParameterSet set = m_instance->GetParameter(setName);
    if (!set.HasData()) return;
    ParameterCollection parameter = set.GetParameterForId(id);
    // A result of 0 from the initialiser means there is nothing to store, and SetParameter is not
    // called.
    if (initialiser(parameter) != 0) m_instance->SetParameter(setName, parameter);
}

const char* DefaultParameter::PrintName()
{
    return m_instance ? m_instance->m_printName.GetStr() : "";
}

const char* DefaultParameter::ExportName()
{
    return m_instance ? m_instance->m_exportName.GetStr() : "";
}

const char* DefaultParameter::ProtocolPrintName()
{
    return m_instance ? m_instance->m_protocolPrintName.GetStr() : "";
}

const char* DefaultParameter::AutoExportName()
{
    return m_instance ? m_instance->m_autoExportName.GetStr() : "";
}

void LoadParameterSetting(SV::Config& config, ParameterPool& pool)
{
    for (ParameterSet& set : pool) {
        SV::String name = set.GetName();
        // The set's current setting name is the default, so a set without a key in the config
        // tries the file of the setting it already has.
        SV::String setting = config.ReadKey(name, set.GetUniqueDescriptor().GetDescriptorName());
        ParameterSet read = set;
        // A failed read leaves the set as it was.
        if (ParameterSetFile(DefaultParameter::GetConfigPath(), name).Read(setting, read) == 0)
            set = read;
    }
}

void SaveParameterSetting(SV::Config& config, const ParameterPool& pool)
{
    for (const ParameterSet& set : pool)
        config.WriteKey(set.GetName(), set.GetUniqueDescriptor().GetDescriptorName());
}
