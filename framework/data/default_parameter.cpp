#include "framework/data/default_parameter.h"

#include "base/param/parameter_set.h"
#include "base/param/parameter_set_file.h"
#include "platform/sv/config.h"

DefaultParameter* DefaultParameter::instance_ = nullptr;
SV::String DefaultParameter::configPath_;

namespace {

SV::String Named(const SV::String& study, const char* word)
{
    return study.IsEmpty() ? SV::String(word) : study + " " + word;
}

} // namespace

DefaultParameter::DefaultParameter(const SV::String& studyName)
    : ParameterPool(SV::String("Default Parameter"), -1), printName_(Named(studyName, "Print")),
      exportName_(Named(studyName, "Export")),
      autoExportName_(Named(studyName, "Automatic Export")),
      protocolPrintName_(Named(studyName, "Protocol Print"))
{
    SetParameter(ParameterSet(autoExportName_, 4));
}

DefaultParameter::~DefaultParameter() = default;

void DefaultParameter::Init()
{
    if (!instance_) instance_ = new DefaultParameter(SV::String());
}

void DefaultParameter::Terminate()
{
    delete instance_;
    instance_ = nullptr;
}

void DefaultParameter::InitStudy(const SV::String& studyName)
{
    delete instance_;
    instance_ = new DefaultParameter(studyName);
}

void DefaultParameter::LoadConfig(SV::Config& config)
{
    if (instance_) LoadParameterSetting(config, *instance_);
}

void DefaultParameter::SaveConfig(SV::Config& config)
{
    if (instance_) SaveParameterSetting(config, *instance_);
}

void DefaultParameter::SetParameterInSet(const SV::String& setName,
                                         const ParameterCollection& collection)
{
    if (instance_) instance_->SetParameter(setName, collection);
}

void DefaultParameter::SetParameterSet(const ParameterSet& set)
{
    if (instance_) instance_->SetParameter(set);
}

void DefaultParameter::RemoveParameter(short id)
{
    if (instance_) instance_->RemoveParameterForId(id);
}

void DefaultParameter::InitParameter(const SV::String& setName, short id,
                                     const Initialiser& initialiser)
{
    if (!instance_ || !initialiser) return;
    ParameterSet set = instance_->GetParameter(setName);
    if (!set.HasData()) return;
    ParameterCollection parameter = set.GetParameterForId(id);
    if (initialiser(parameter) != 0) instance_->SetParameter(setName, parameter);
}

const char* DefaultParameter::PrintName()
{
    return instance_ ? instance_->printName_.GetStr() : "";
}

const char* DefaultParameter::ExportName()
{
    return instance_ ? instance_->exportName_.GetStr() : "";
}

const char* DefaultParameter::ProtocolPrintName()
{
    return instance_ ? instance_->protocolPrintName_.GetStr() : "";
}

const char* DefaultParameter::AutoExportName()
{
    return instance_ ? instance_->autoExportName_.GetStr() : "";
}

void LoadParameterSetting(SV::Config& config, ParameterPool& pool)
{
    for (ParameterSet& set : pool) {
        SV::String name = set.GetName();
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
