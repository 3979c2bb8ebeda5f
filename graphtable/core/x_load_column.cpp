/*
 * Turns a stored column record into a live column object. Registrate hooks three link methods into
 * the load list next to the base fields. Whichever of them runs puts its result into the single
 * m_extra slot, replacing what was there. CreateColumn then asks the three typed getters what the
 * slot holds and builds the matching column, so it is only useful after the list has been read.
 */
#include "graphtable/core/x_load_column.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/phys_quantity.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/formatter_columns.h"

namespace {

// Copies by concrete type, because XLoadData is held here through a base pointer. A new kind of
// extra data needs a branch here, or copies and clones of the column lose it.
std::unique_ptr<XLoadData> CloneExtra(const XLoadData* extra)
{
    if (!extra) return nullptr;
    if (const auto* a = dynamic_cast<const XLoadColumn::AngleFormatterLoadData*>(extra))
        return std::make_unique<XLoadColumn::AngleFormatterLoadData>(*a);
    if (const auto* p = dynamic_cast<const PhysQuanFormatter*>(extra))
        return std::make_unique<PhysQuanFormatter>(*p);
    if (const auto* u = dynamic_cast<const XLoadColumn::URLLinkLoadData*>(extra))
        return std::make_unique<XLoadColumn::URLLinkLoadData>(*u);
    return nullptr;
}

} // namespace

XLoadColumn::XLoadColumn() = default;

XLoadColumn::XLoadColumn(const XLoadColumn& other)
    : SV::LinkHdl(other), XColumn(other), m_extra(CloneExtra(other.m_extra.get()))
{
}

XLoadColumn::~XLoadColumn() = default;

void XLoadColumn::Registrate(XLoadList* list, short access, void* user)
{
    // An object that is read into again must not keep the extra data of its previous record.
    m_extra.reset();
    XColumn::Registrate(list, access, user);
    // The links only read: this kind never writes what it read.
    if (access != XLOAD_LOAD && access != XLOAD_IMPORT) return;
    // The links hold a pointer to this object, so it must stay alive and in place until the list
    // has been read.
    list->Registrate(TAG_ANGLE, XLoadList::LoaderLink(this, &XLoadColumn::ReadAngle));
    list->Registrate(TAG_PHYSQUAN, XLoadList::LoaderLink(this, &XLoadColumn::ReadPhysQuan));
    list->Registrate(TAG_URL, XLoadList::LoaderLink(this, &XLoadColumn::ReadUrl));
}

void XLoadColumn::ReadAngle(XLoader* loader, void*)
{
    // The slot is emptied before reading, so a failed read leaves no extra data at all, and
    // CreateColumn then falls through to a plain column.
    auto data = std::make_unique<AngleFormatterLoadData>(AngleFormatter::FMT(10), 0);
    m_extra.reset();
    SV::String param;
    if (!loader->ReadStringItem(&param)) return;
    data->SetParam(param);
    m_extra = std::move(data);
}

void XLoadColumn::ReadPhysQuan(XLoader* loader, void*)
{
    auto data = std::make_unique<PhysQuanFormatter>(0, 1, 1, 0);
    m_extra.reset();
    // The formatter reads itself as a nested object. It reaches the slot only when complete, and a
    // partly read one is discarded here.
    if (loader->Read(data.get()) != XERR_NONE) return;
    m_extra = std::move(data);
}

void XLoadColumn::ReadUrl(XLoader* loader, void*)
{
    auto data = std::make_unique<URLLinkLoadData>();
    m_extra.reset();
    if (!loader->ReadStringItem(&data->Link())) return;
    m_extra = std::move(data);
}

std::unique_ptr<XColumn> XLoadColumn::Clone() const
{
    return std::make_unique<XLoadColumn>(*this);
}

const AngleFormatter* XLoadColumn::GetAngleFormatter() const
{
    return dynamic_cast<const AngleFormatterLoadData*>(m_extra.get());
}

const PhysQuanFormatter* XLoadColumn::GetPhysQuanFormatter() const
{
    return dynamic_cast<const PhysQuanFormatter*>(m_extra.get());
}

const XLoadColumn::URLLinkLoadData* XLoadColumn::GetUrlLinkData() const
{
    return dynamic_cast<const URLLinkLoadData*>(m_extra.get());
}

std::unique_ptr<XColumn> XLoadColumn::CreateColumn() const
{
    // The base reference selects the constructors that take an XColumn, and in the last branch it
    // makes a real XColumn rather than another loader object.
    const XColumn& base = *this;
    std::unique_ptr<XColumn> column;
    if (GetPhysQuanFormatter())
        column = std::make_unique<PhysQuanColumn>(base);
    else if (GetAngleFormatter())
        column = std::make_unique<AngleColumn>(base);
    else if (GetUrlLinkData())
        column = std::make_unique<URLColumn>(base);
    else
        column = std::make_unique<XColumn>(base);
    // Paste receives the loader object itself, so an override can still see its dynamic type.
    column->Paste(*this);
    return column;
}
