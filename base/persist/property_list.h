#pragma once
// The readable description of an image or evaluation: an identification
// line, named text properties with titles and separator lines, a comment and
// an optional signature over the properties and the comment.

#include "platform/sv/sv_string.h"

#include <vector>

class MessageSigner;
class MessageVerifier;

class Property
{
public:
    enum : unsigned short
    {
        SINGLE = 0,    // one-line property
        SEPARATOR = 1, // blank line
        TITLE = 2,
        MULTILINE = 4,
    };

    explicit Property(unsigned short type = SEPARATOR) : type_(type) {}
    Property(const SV::String& name, const SV::String& value, unsigned short type)
        : name_(name), value_(value), type_(type)
    {
    }

    const SV::String& GetName() const { return name_; }
    void SetName(const SV::String& name) { name_ = name; }
    const SV::String& GetValue() const { return value_; }
    void SetValue(const SV::String& value) { value_ = value; }
    unsigned short GetType() const { return type_; }
    void SetType(unsigned short type) { type_ = type; }
    int GetGroup() const { return group_; }
    void SetGroup(int group) { group_ = group; }
    void IncrGroup(int delta) { group_ += delta; }
    int GetLine() const { return line_; }
    void SetLine(int line) { line_ = line; }

private:
    SV::String name_;
    SV::String value_;
    unsigned short type_;
    int group_ = 0;
    int line_ = -1;
};

class PropertyList
{
public:
    static constexpr int npos = -1;
    // How a property whose name exists already is treated.
    enum ADDMODE
    {
        ADD_APPEND = 0,     // appended as another entry
        ADD_REPLACE = 1,    // value and type replaced
        ADD_IFEMPTY = 2,    // value replaced only when empty
        ADD_LINE = 3,       // value added as a further line (type 4)
        ADD_IFDIFFERENT = 4 // appended unless the value is equal
    };

    explicit PropertyList(const char* identification = nullptr) : identification_(identification) {}

    const SV::String& GetIdentification() const { return identification_; }
    void SetIdentification(const SV::String& id) { identification_ = id; }
    const SV::String& GetComment() const { return comment_; }
    void SetComment(const SV::String& comment) { comment_ = comment; }
    const SV::String& GetSignature() const { return signature_; }
    void SetSignature(const SV::String& signature) { signature_ = signature; }
    bool HasSignature() const { return !signature_.IsEmpty(); }

    int GetSize() const { return int(properties_.size()); }
    int GetCount() const { return GetSize(); }
    Property& operator[](int index) { return properties_[size_t(index)]; }
    const Property& operator[](int index) const { return properties_[size_t(index)]; }
    Property GetEntry(int index) const { return properties_[size_t(index)]; }
    std::vector<Property>::iterator begin() { return properties_.begin(); }
    std::vector<Property>::iterator end() { return properties_.end(); }
    std::vector<Property>::const_iterator begin() const { return properties_.begin(); }
    std::vector<Property>::const_iterator end() const { return properties_.end(); }
    void RemoveEntry(int index);
    void Resize(int n);

    // Index of the first property of that name without regard to case, or npos.
    int FindProperty(const SV::String& name) const;
    SV::String GetProperty(const SV::String& name) const;
    void RemoveProperty(const SV::String& name);
    // Type 0 chooses: 4 for a value with a line end, 0 otherwise, 1 when
    // both name and value are empty.
    void AddProperty(const SV::String& name, const SV::String& value, unsigned short type = 0,
                     ADDMODE mode = ADD_APPEND);
    void AddProperty(const Property& property, ADDMODE mode = ADD_APPEND);
    void AddTitle(const SV::String& text);
    // Appends a separator unless the list is empty or ends with one.
    void AddSeparator();
    void AddComment(const SV::String& text, ADDMODE mode = ADD_APPEND);
    // Removes properties with an empty value (titles too), keeps separators
    // and collapses their runs.
    void FreeEmptyProperties();
    void FreeDoubleSeparator();
    // Properties with a unique name first, then a separator, then titles,
    // separators and properties whose name occurs more than once.
    void ArrangeDuplicates();

    SV::String GetString() const;
    // Reads a text form; the number of properties set.
    int ParseString(const SV::String& text, ADDMODE mode = ADD_APPEND);

    // The signature covers, in order, each property's name and value, then
    // the comment. The identification, the types and the separators are not
    // covered; stored lists rely on exactly this coverage, so it stays.
    void Sign(const MessageSigner& signer);
    bool Verify(const MessageVerifier& verifier) const;

private:
    SV::String Digest() const;

    SV::String identification_;
    std::vector<Property> properties_;
    SV::String comment_;
    SV::String signature_;
};
