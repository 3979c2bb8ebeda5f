/*
 * Sets up the array grid with the descriptions being edited, re-initialises it, adapts it to a new
 * image resolution and deletes its selected parts. InitGrid is the centre: the array's own
 * initialisation collects the description lists, and the spotting description is then taken from
 * them. InitTemplate and a deletion that removed something therefore end in InitGrid(15).
 */
#include "array/grid/grid_data.h"

#include "array/grid/grid_visitors.h"

GridData::GridData()
    : m_lattice(std::make_shared<FieldMatrixInfo>(1, 1)),
      m_spotting(std::make_shared<SpottingMatrixInfo>(1, 1))
{
    // The frame is a member of the base class, so it cannot stand in the initialiser list.
    m_frame = std::make_shared<FieldMatrixInfo>(1, 1);
}

GridData::GridData(const GridData& other)
    : GridArray(other), m_rotOp(other.m_rotOp), m_lattice(other.m_lattice),
      m_spotting(other.m_spotting), m_active(other.m_active), m_drawFlags(other.m_drawFlags),
      m_firstSelected(other.m_firstSelected)
{
}

GridData& GridData::operator=(const GridData& other)
{
    Copy(other);
    return *this;
}

GridData::~GridData() = default;

GridRefEntry& GridData::operator=(const GridRefEntry& other)
{
    return GridArray::operator=(other);
}

void GridData::InitGrid(int flags, short level, GridRefEntry* owner, GridRefEntry* container)
{
    GridArray::InitGrid(flags, level, owner, container);
    // Must follow the base call, which collects the list anew; earlier it would yield a
    // description from before the change.
    m_spotting = m_spottingList.GetDefault();
    if (!m_spotting) m_spotting = std::make_shared<SpottingMatrixInfo>(1, 1);
}

void GridData::SetResUnit(const ResUnit& unit)
{
    GridArray::SetResUnit(unit);
    if (!m_spotting) return;
    // The description may be shared with the grid's matrices and with copies of the grid, so the
    // change goes into a copy.
    auto copy = std::make_shared<SpottingMatrixInfo>(*m_spotting);
    const ResUnit& old = copy->GetResUnit();
    const double oldSum = old.GetWidth() + old.GetHeight();
    const double newSum = unit.GetWidth() + unit.GetHeight();
    if (oldSum > 0 && newSum > 0) {
        // The spots keep their physical size.
        const double f = oldSum / newSum;
        // Radii count in pixels, so they grow as pixels shrink: from 10 x 10 to 5 x 5 in one unit,
        // f is 20 / 10 = 2 and a radius of 4 becomes 8.
        copy->SetSpotRadius(copy->GetSpotRadius() * f);
        copy->SetMaxRadius(copy->GetMaxRadius() * f);
    }
    copy->SetResolution(unit.GetUnit(), unit.GetWidth(), unit.GetHeight());
    copy->InitInfo();
    m_spotting = copy;
}

short GridData::GetDotDiameter() const
{
    return m_spotting ? m_spotting->GetSpotDiameter() : short(0);
}

void GridData::ImportData(const GridData&) {}

void GridData::InitTemplate(const SV::String& name)
{
    SetGridName(name);
    GetField().SelectAll();
    InitGrid(15);
}

int32_t GridData::DeleteSelected(short& level)
{
    DeleteSelectedEntriesVisitor remove(level);
    const int32_t removed = Accept(remove);
    if (removed <= 0) return removed;
    // With nothing left at this level the caller's level drops by one; if it was 1, the whole grid
    // is reset to an empty root without a name.
    if (GetEntryCount(level, 0) == 0) {
        const short was = level--;
        if (was == 1) {
            // Nothing is left of the grid.
            GetField().AddFlags(EMPTY);
            ClearFlags(EMPTY);
            InitGrid(15);
            level = 0;
            SetGridName(SV::String());
            return removed;
        }
    }
    InitGrid(15);
    // Lower levels may have vanished too, so the level falls until one exists; 0 is accepted
    // untested.
    while (level > 0 && !HasLevel(level, true))
        --level;
    return removed;
}
