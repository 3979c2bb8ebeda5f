#pragma once
// An abstract base kept for editors of values with a physical unit; nothing
// implements or calls it yet.

class UnitEditorInterface
{
public:
    virtual ~UnitEditorInterface() = default;
};
