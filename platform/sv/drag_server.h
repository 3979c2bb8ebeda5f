#pragma once
// SV::DragServer: the items of the drag that is over a window, for the
// time its QueryDrop or Drop runs. The items are those of the program's own
// formats registered by name (Exchange), in the order the drag offers them;
// files and texts stay with the DropEvent.

#include "platform/sv/exchange_format.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace SV {

class DragServer
{
public:
    using Item = std::pair<uint32_t, std::vector<uint8_t>>;

    static uint16_t GetItemCount();
    static bool HasFormat(uint16_t item, uint32_t format);
    // The item's bytes; empty for another format or an item that is not there.
    static std::vector<uint8_t> PasteData(uint16_t item, uint32_t format);

    // The items of the current drag for the lifetime of the scope (the
    // window layer and tests set them); scopes nest.
    class Scope
    {
    public:
        explicit Scope(std::vector<Item> items);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();

    private:
        std::vector<Item> m_previous;
    };
};

} // namespace SV
