#pragma once
// Cutting a rectangle of the grey image into a new evaluation of its own,
// with the source's format, interpretation and display; not undoable (the
// source is not changed).

#include "framework/data/x_command.h"
#include "platform/sv/geometry.h"

#include <cstdint>

class ImageDocData;
class XAppExtension;
class XData;
class XDocument;

class CutImageAreaCommand : public XCommand
{
public:
    // The rectangle in image pixels, both edges included.
    CutImageAreaCommand(XData& data, XAppExtension* extension, ImageDocData* source,
                        const SV::T_RECTANGLE<int32_t>& rect);
    CutImageAreaCommand(const CutImageAreaCommand&) = default;
    ~CutImageAreaCommand() override;

    XCommand* clone() const override { return new CutImageAreaCommand(*this); }
    bool DoAction() override;

    // The new evaluation of the last successful cut (owned by the
    // application), null before.
    XData* GetCreatedData() const { return m_created; }

private:
    ImageDocData* m_source;
    SV::T_RECTANGLE<int32_t> m_rect;
    XDocument* m_document;
    XData* m_created = nullptr;
};
