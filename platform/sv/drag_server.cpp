/*
 * Keeps the offered items in one static list that each Scope replaces and later restores, so the
 * static queries answer for the innermost live Scope.
 */
#include "platform/sv/drag_server.h"

namespace SV {

namespace {

std::vector<DragServer::Item>& Current()
{
    static std::vector<DragServer::Item> items;
    return items;
}

} // namespace

uint16_t DragServer::GetItemCount()
{
    return static_cast<uint16_t>(Current().size() > 0xFFFF ? 0xFFFF : Current().size());
}

bool DragServer::HasFormat(uint16_t item, uint32_t format)
{
    return item < Current().size() && Current()[item].first == format;
}

std::vector<uint8_t> DragServer::PasteData(uint16_t item, uint32_t format)
{
    if (!HasFormat(item, format)) return {};
    return Current()[item].second;
}

// The initializer saves the outer list before the body overwrites it; scopes must end in reverse
// order.
DragServer::Scope::Scope(std::vector<Item> items) : m_previous(std::move(Current()))
{
    Current() = std::move(items);
}

DragServer::Scope::~Scope()
{
    Current() = std::move(m_previous);
}

} // namespace SV
