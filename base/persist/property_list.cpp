/*
 * Keeps an ordered list of text properties with a comment and a signature, and converts it to and
 * from readable text. Order matters, since separators and titles are entries of the same vector as
 * the fields, and both GetString and the digest walk it from front to back. ParseString takes the
 * signature and the comment off the text first and then reads the properties, either line by line
 * or by looking up names the list already holds. Sign and Verify both work on the text from
 * Digest, so a change to a covered property or to the comment after Sign calls for signing again.
 */
#include "base/persist/property_list.h"

#include "base/persist/message_digest.h"
#include "base/persist/vexa_crypto.h"

#include <algorithm>
#include <memory>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

SV::String Trim(const SV::String& s)
{
    // The view points into s and is narrowed from both ends. Text of blanks only ends with a equal
    // to b and gives an empty string.
    std::string_view v = s.View();
    size_t a = 0, b = v.size();
    while (a < b && IsSpace(v[a]))
        ++a;
    while (b > a && IsSpace(v[b - 1]))
        --b;
    return SV::String(v.substr(a, b - a));
}

// Trimmed, with inner tabs and line ends made blanks.
SV::String Clean(const SV::String& s)
{
    // Each character is replaced singly, so the length stays: "a\r\nb" becomes "a", two blanks,
    // "b".
    std::string t(Trim(s).View());
    for (char& c : t)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return SV::String(std::string_view(t));
}

bool HasLineEnd(const SV::String& s)
{
    return s.Search('\r') != SV::STRING_NOTFOUND || s.Search('\n') != SV::STRING_NOTFOUND;
}

} // namespace

void PropertyList::RemoveEntry(int index)
{
    // An index out of range is ignored. RemoveProperty relies on this when FindProperty returns
    // npos.
    if (index >= 0 && index < GetSize()) properties_.erase(properties_.begin() + index);
}

void PropertyList::Resize(int n)
{
    // A negative size empties the list. Entries added by growing are separators, the default type
    // of Property.
    properties_.resize(size_t(std::max(n, 0)));
}

int PropertyList::FindProperty(const SV::String& name) const
{
    for (size_t i = 0; i < properties_.size(); ++i)
        if (properties_[i].GetName().ICompare(name) == SV::COMPARE_EQUAL) return int(i);
    return npos;
}

SV::String PropertyList::GetProperty(const SV::String& name) const
{
    int i = FindProperty(name);
    // An unknown name and a property with an empty value both give an empty text; FindProperty
    // tells them apart.
    return i == npos ? SV::String() : properties_[size_t(i)].GetValue();
}

void PropertyList::RemoveProperty(const SV::String& name)
{
    RemoveEntry(FindProperty(name));
}

void PropertyList::AddProperty(const SV::String& name, const SV::String& value, unsigned short type,
                               ADDMODE mode)
{
    // Property::SINGLE is itself 0, so passing it explicitly also leaves the choice to the value.
    if (type == 0) {
        if (!name.IsEmpty() || !value.IsEmpty())
            type = HasLineEnd(value) ? Property::MULTILINE : Property::SINGLE;
        else
            type = Property::SEPARATOR;
    }
    AddProperty(Property(name, value, type), mode);
}

void PropertyList::AddProperty(const Property& property, ADDMODE mode)
{
    // Appending needs no search: a reader that appends every entry of a
    // file stays linear in the file.
    const int i = mode == ADD_APPEND ? npos : FindProperty(property.GetName());
    if (i == npos || mode == ADD_APPEND) {
        properties_.push_back(property);
        return;
    }
    Property& existing = properties_[size_t(i)];
    switch (mode) {
    case ADD_REPLACE:
        existing.SetValue(property.GetValue());
        existing.SetType(property.GetType());
        break;
    case ADD_IFEMPTY:
        if (existing.GetValue().IsEmpty()) existing.SetValue(property.GetValue());
        break;
    case ADD_LINE: {
        SV::String v = existing.GetValue();
        // Line ends already at the end go first, so exactly one stands between old and new text:
        // "a\r\n" plus "b" gives "a\r\nb". An empty old value gets no line end in front.
        while (!v.IsEmpty() && (v.GetChar(v.Len() - 1) == '\n' || v.GetChar(v.Len() - 1) == '\r'))
            v.Erase(v.Len() - 1, 1);
        if (!v.IsEmpty()) v += "\r\n";
        v += property.GetValue();
        existing.SetValue(v);
        existing.SetType(Property::MULTILINE);
        break;
    }
    case ADD_IFDIFFERENT:
        if (existing.GetValue() != property.GetValue()) properties_.push_back(property);
        break;
    default:
        properties_.push_back(property);
        break;
    }
}

void PropertyList::AddTitle(const SV::String& text)
{
    properties_.emplace_back(text, SV::String(), Property::TITLE);
}

void PropertyList::AddSeparator()
{
    if (properties_.empty() || properties_.back().GetType() == Property::SEPARATOR) return;
    properties_.emplace_back(Property::SEPARATOR);
}

void PropertyList::AddComment(const SV::String& text, ADDMODE mode)
{
    if (text.IsEmpty()) return;
    // The text counts as present when it occurs anywhere in the comment, even as part of a longer
    // line. The other modes append.
    if (mode == ADD_IFDIFFERENT && comment_.Search(text) != SV::STRING_NOTFOUND) return;
    if (!comment_.IsEmpty()) comment_ += "\r\n";
    comment_ += text;
    comment_ = Trim(comment_);
}

void PropertyList::FreeEmptyProperties()
{
    std::vector<Property> kept;
    for (const Property& p : properties_)
        if (p.GetType() == Property::SEPARATOR || !p.GetValue().IsEmpty()) kept.push_back(p);
    properties_.swap(kept);
    // Dropping the entries between two separators makes them neighbours, so the runs are collapsed
    // afterwards.
    FreeDoubleSeparator();
}

void PropertyList::FreeDoubleSeparator()
{
    std::vector<Property> kept;
    for (const Property& p : properties_) {
        // Comparing with the last entry kept, not the previous one read, reduces a run of any
        // length to its first separator. A single one at the start or end stays.
        if (p.GetType() == Property::SEPARATOR && !kept.empty() &&
            kept.back().GetType() == Property::SEPARATOR)
            continue;
        kept.push_back(p);
    }
    properties_.swap(kept);
}

void PropertyList::ArrangeDuplicates()
{
    auto isField = [](const Property& p) {
        return p.GetType() != Property::SEPARATOR && p.GetType() != Property::TITLE;
    };
    auto occurrences = [&](const SV::String& name) {
        int n = 0;
        for (const Property& p : properties_)
            if (isField(p) && p.GetName() == name) ++n;
        return n;
    };
    auto isSeparator = [&](size_t i) {
        return i < properties_.size() && properties_[i].GetType() == Property::SEPARATOR;
    };
    std::vector<Property> arranged;
    // Copies an entry together with the separators next to it. Two neighbours may both copy the
    // one between them: A, separator, B becomes A, separator, separator, B until
    // FreeDoubleSeparator runs at the end.
    auto place = [&](size_t i) {
        if (i > 0 && isSeparator(i - 1)) arranged.emplace_back(Property::SEPARATOR);
        arranged.push_back(properties_[i]);
        if (isSeparator(i + 1)) arranged.emplace_back(Property::SEPARATOR);
    };
    // The counts are taken once, before the two passes below. With names A, B, A they are 2, 1, 2,
    // so the result is B, separator, A, A. Counting compares every field with the whole list, so
    // the time grows with the square of its size.
    std::vector<int> counts(properties_.size(), 0);
    for (size_t i = 0; i < properties_.size(); ++i)
        if (isField(properties_[i])) counts[i] = occurrences(properties_[i].GetName());
    for (size_t i = 0; i < properties_.size(); ++i)
        if (isField(properties_[i]) && counts[i] == 1) place(i);
    arranged.emplace_back(Property::SEPARATOR);
    for (size_t i = 0; i < properties_.size(); ++i) {
        if (!isField(properties_[i]))
            arranged.push_back(properties_[i]);
        else if (counts[i] >= 2)
            place(i);
    }
    properties_.swap(arranged);
    FreeDoubleSeparator();
}

SV::String PropertyList::GetString() const
{
    SV::String s;
    if (!identification_.IsEmpty()) s += identification_ + "\r\n";
    for (const Property& p : properties_) {
        if (p.GetType() != Property::SEPARATOR) s += p.GetName() + ": " + p.GetValue();
        s += "\r\n";
    }
    if (!comment_.IsEmpty()) {
        // The marker is only written when something stands before the comment; a comment alone is
        // printed bare.
        if (!s.IsEmpty()) s += "Comment: ";
        s += comment_;
    }
    if (!signature_.IsEmpty()) {
        s += "\r\nSignature:";
        // The signature is broken into rows of 32 characters: 70 give rows of 32, 32 and 6.
        // ParseString removes the line ends again.
        for (uint16_t i = 0; i < signature_.Len(); i += 32)
            s += "\r\n" + signature_.Copy(i, 32);
    }
    return s;
}

int PropertyList::ParseString(const SV::String& text, ADDMODE mode)
{
    SV::String copy(text);
    // The signature is cut off first because GetString writes it last; otherwise it would end up
    // in the comment, which takes everything behind its marker.
    uint16_t pos = copy.Search("Signature:");
    if (pos != SV::STRING_NOTFOUND) {
        // 10 is the length of "Signature:".
        SV::String sig = copy.Copy(pos + 10);
        copy = copy.Copy(0, pos);
        sig.EraseAllChars('\r');
        sig.EraseAllChars('\n');
        signature_ = Trim(sig);
    }
    // The markers are tried in this order and the first one found ends the search, wherever the
    // others stand in the text.
    for (const char* marker : {"Comment:", "Annotation:", "Notes="}) {
        pos = copy.Search(marker);
        if (pos == SV::STRING_NOTFOUND) continue;
        SV::String c = Trim(copy.Copy(pos + uint16_t(std::string_view(marker).size())));
        copy = copy.Copy(0, pos);
        if (!c.IsEmpty()) {
            if (!comment_.IsEmpty()) comment_ += "\r\n";
            comment_ += c;
            comment_ = Trim(comment_);
        }
        break;
    }
    // From here on a line ends in a single '\n', which the token split and the searches below
    // depend on.
    copy.ConvertLineEnd(SV::LINEEND_LF);

    int count = 0;
    // Text that starts with the identification is read line by line and may add properties. Other
    // text can only fill properties that are already in the list.
    if (!identification_.IsEmpty() && copy.Copy(0, identification_.Len()) == identification_) {
        FreeEmptyProperties();
        copy = Trim(copy.Copy(identification_.Len()));
        // The character that splits the text into more parts wins: "A: 1; B: 2" is split at ';'. A
        // tie goes to the line end.
        char sep = copy.GetTokenCount(';') > copy.GetTokenCount('\n') ? ';' : '\n';
        uint16_t lines = copy.GetTokenCount(sep);
        for (uint16_t i = 0; i < lines; ++i) {
            SV::String line = copy.GetToken(i, sep);
            uint16_t colons = line.GetCharCount(':');
            uint16_t at;
            if (colons >= 1) {
                // The first colon divides, so "Time: 10:30" keeps "10:30" as its value. An equals
                // sign counts only in a line without a colon and with exactly one of them.
                at = line.Search(':');
            } else if (line.GetCharCount('=') == 1) {
                at = line.Search('=');
            } else {
                if (line.IsEmpty() || line == "\n")
                    AddSeparator();
                else
                    AddComment(line, ADD_APPEND);
                continue;
            }
            // Clean has removed all line ends, so type 0 resolves to SINGLE, or to SEPARATOR for a
            // bare ":", which is still counted.
            AddProperty(Clean(line.Copy(0, at)), Clean(line.Copy(at + 1)), 0, mode);
            ++count;
        }
        FreeDoubleSeparator();
        return count;
    }

    copy = Trim(copy);
    for (Property& p : properties_) {
        if (p.GetName().IsEmpty() || p.GetType() == Property::SEPARATOR) continue;
        uint16_t at = copy.Search(p.GetName());
        if (at == SV::STRING_NOTFOUND) continue;
        // Skips the name and the one character behind it: for "Size: 5" found at 0, from is 5 and
        // the value " 5" is cleaned to "5".
        uint16_t from = uint16_t(at + p.GetName().Len() + 1);
        uint16_t to = copy.Search('\n', from);
        uint16_t length = to == SV::STRING_NOTFOUND ? SV::STRING_LEN : uint16_t(to - from);
        SV::String value = copy.Copy(from, length);
        // The value goes before the name because it lies further back; erasing the name first
        // would shift from. Removing both keeps later names from matching inside text already
        // used.
        copy.Erase(from, length);
        copy.Erase(at, uint16_t(p.GetName().Len() + 1));
        p.SetValue(Clean(value));
        p.SetType(Property::SINGLE);
        ++count;
    }
    FreeDoubleSeparator();
    return count;
}

SV::String PropertyList::Digest() const
{
    std::unique_ptr<MessageDigest> digest(MessageDigest::CreateSHA256());
    if (!digest) return SV::String();
    for (const Property& p : properties_) {
        digest->Update(p.GetName().GetStr(), p.GetName().Len());
        digest->Update(p.GetValue().GetStr(), p.GetValue().Len());
    }
    digest->Update(comment_.GetStr(), comment_.Len());
    return digest->GetDigest();
}

void PropertyList::Sign(const MessageSigner& signer)
{
    SV::String digest = Digest();
    // A failed digest clears the signature instead of keeping the previous one, which belonged to
    // the earlier content.
    signature_ = digest.IsEmpty() ? SV::String() : signer.Sign(digest);
}

bool PropertyList::Verify(const MessageVerifier& verifier) const
{
    SV::String digest = Digest();
    // The verifier is asked only when there are both a digest and a signature, so an unsigned list
    // gives false.
    return !digest.IsEmpty() && !signature_.IsEmpty() && verifier.Verify(digest, signature_);
}
