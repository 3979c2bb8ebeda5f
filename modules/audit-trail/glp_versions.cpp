#include "modules/audit-trail/glp_versions.h"

#include "base/persist/message_digest.h"
#include "platform/sv/config.h"
#include "platform/sv/dir_entry.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char GROUP[] = "Evaluations";

std::vector<std::string> Split(const std::string& text, char separator, size_t parts)
{
    std::vector<std::string> out;
    size_t from = 0;
    while (out.size() + 1 < parts) {
        const size_t at = text.find(separator, from);
        if (at == std::string::npos) break;
        out.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    out.push_back(text.substr(from));
    return out;
}

bool ToNumber(const std::string& text, long long& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return end && *end == 0;
}

} // namespace

SV::String GlpVersion::Format() const
{
    std::string text = std::to_string(stamp) + ';' + digest.StdString() + ';' +
                       std::to_string(count) + ';' + std::to_string(moment) + ';' +
                       std::to_string(entries) + ';' + date.StdString();
    return SV::String(text);
}

bool GlpVersion::Parse(const SV::String& text)
{
    const std::vector<std::string> parts = Split(text.StdString(), ';', 6);
    if (parts.size() != 6) return false;
    long long s = 0, c = 0, m = 0, e = 0;
    if (!ToNumber(parts[0], s) || !ToNumber(parts[2], c) || !ToNumber(parts[3], m) ||
        !ToNumber(parts[4], e))
        return false;
    stamp = uint32_t(s);
    digest = SV::String(parts[1]);
    count = int32_t(c);
    moment = m;
    entries = int32_t(e);
    date = SV::String(parts[5]);
    return true;
}

bool GlpVersion::IsOlderThan(const GlpVersion& known) const
{
    if (moment != known.moment) return moment < known.moment;
    return !(digest == known.digest) || count != known.count || entries < known.entries;
}

bool GlpVersion::Supersedes(const GlpVersion& known) const
{
    if (moment != known.moment) return moment > known.moment;
    return digest == known.digest && count == known.count && entries > known.entries;
}

GlpVersionBook::GlpVersionBook(const SV::String& settingsFile)
{
    if (settingsFile.IsEmpty()) return;
    SV::DirEntry entry(settingsFile);
    entry.ChangeName(SV::String("glp-versions.ini"));
    m_file = entry.GetFull();
}

SV::String GlpVersionBook::KeyOf(const SV::String& evaluation)
{
    std::unique_ptr<MessageDigest> digest(MessageDigest::CreateSHA256());
    if (!digest) return SV::String();
    digest->Update(evaluation.GetStr(), evaluation.Len());
    return digest->GetDigest().Copy(0, 16);
}

bool GlpVersionBook::Find(const SV::String& evaluation, GlpVersion& out) const
{
    if (!IsValid()) return false;
    SV::Config config(m_file);
    config.SetGroup(SV::String(GROUP));
    const SV::String value = config.ReadKey(KeyOf(evaluation));
    return !value.IsEmpty() && out.Parse(value);
}

bool GlpVersionBook::Record(const SV::String& evaluation, const GlpVersion& version) const
{
    if (!IsValid()) return false;
    SV::Config config(m_file);
    config.SetGroup(SV::String(GROUP));
    return config.WriteKey(KeyOf(evaluation), version.Format());
}
