#pragma once
// The plain column kinds: text, integer and floating-point columns, a
// column whose kind is given at construction and keeps its name on paste,
// and a column whose cells open a link built from their text.

#include "graphtable/core/x_column.h"

class StringColumn : public XColumn
{
public:
    StringColumn(unsigned short id, const SV::String& name, short index, int width,
                 unsigned short flags);
    std::unique_ptr<XColumn> Clone() const override;
};

class IntegerColumn : public XColumn
{
public:
    IntegerColumn(unsigned short id, const SV::String& name, short precision, short index,
                  int width, unsigned short flags);
    std::unique_ptr<XColumn> Clone() const override;
};

class DoubleColumn : public XColumn
{
public:
    DoubleColumn(unsigned short id, const SV::String& name, short precision, short index, int width,
                 unsigned short flags);
    std::unique_ptr<XColumn> Clone() const override;
};

class NamedColumn : public XColumn
{
public:
    NamedColumn();
    explicit NamedColumn(const XColumn& column);
    NamedColumn(short id, short type, const SV::String& name, short precision, short index,
                int width, unsigned short flags);
    std::unique_ptr<XColumn> Clone() const override;
    // The base paste, and the name of a named source.
    void Paste(const XColumn& src) override;
};

class URLColumn : public NamedColumn
{
public:
    URLColumn();
    // From any column, with an empty link.
    explicit URLColumn(const XColumn& column);
    URLColumn(short id, const SV::String& name, const SV::String& link, short index, int width,
              unsigned short flags);
    URLColumn(const URLColumn& other);

    void Registrate(XLoadList* list, short access, void* user) override;
    std::unique_ptr<XColumn> Clone() const override;
    // Underlined in blue with own colours when a link template is set.
    CellValue InitialCellValue() const override;
    // Opens the template with its first "%1" replaced by the cell's text.
    void Click(const int32_t& row, const ReportInterface* iface) const override;
    // The link pointer over a cell with text.
    bool SetCellPointer(const int32_t& row, const ReportInterface* iface,
                        SV::Window* window) const override;
    void Paste(const XColumn& src) override;

    const SV::String& GetUrlLink() const { return m_link; }
    void SetUrlLink(const SV::String& link) { m_link = link; }
    // The link that opens for a cell text.
    SV::String MakeLink(const SV::String& cellText) const;

private:
    SV::String m_link;
};
