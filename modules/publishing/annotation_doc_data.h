#pragma once
// The publishing layout's part of an image evaluation (part 1001): the
// annotation overlays of the image, the arrow and text styles that new
// annotations take, and the handler through which the image's overlay
// manager hands it the events of the annotation family. It creates
// annotations by mouse, keeps the default text angle in step with the
// image orientation, reads and writes the styles as settings and tells the
// printing whether the evaluation holds a print area.

#include "framework/data/x_doc_data.h"
#include "modules/publishing/annotation_overlays.h"
#include "overlay/core/annotation_parameter.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/link.h"

#include <cstdint>

class XAppExtension;
class XMouse;
class XOutput;

namespace SV {
class PopupMenu;
}

class AnnotationDocData : public XDocData, public EventHdl, public SV::LinkHdl
{
public:
    static constexpr short XID = 1001;

    AnnotationDocData(XAppExtension* extension, short id, XData* data);
    AnnotationDocData(const AnnotationDocData&) = delete;
    AnnotationDocData& operator=(const AnnotationDocData&) = delete;
    ~AnnotationDocData() override;

    // Tag 1 the overlays, 3 the list's label font, 4 the arrow style,
    // 5 the text style.
    void Registrate(XLoadList* list, short mode, void* user) override;
    void ImportData(const XData& source) override;
    // The annotation list, as an ImgOverlayList.
    void* GetData() override { return static_cast<ImgOverlayList*>(&m_list); }
    bool HasData() const override { return !m_list.empty(); }

    AnnotationList& GetAnnoList() { return m_list; }
    const AnnotationList& GetAnnoList() const { return m_list; }
    EventLink GetOverlayHandler();
    TextParameter& GetTextStyle() { return m_textStyle; }
    ArrowParameter& GetArrowStyle() { return m_arrowStyle; }
    short GetReferenceAngle() const { return m_referenceAngle; }

    int32_t CreateDown(XMouse* mouse);
    int32_t CreateMove(XMouse* mouse);
    int32_t OverlayEventHandler(OverlayEvent* event);
    int32_t EventAcceptData(OverlayEvent* event);
    void ImgOrientationChanged(short orientation);
    void BuildOverlayMenu(const OverlayPtr& overlay, SV::PopupMenu* menu);
    // The properties of the selected texts or arrows among the overlays
    // through their dialogs; 1 when the change was applied.
    int32_t TextProperties(XOutput* output, const OverlayVector& overlays);
    int32_t ArrowProperties(XOutput* output, const OverlayVector& overlays);
    void ReadConfig(XAppExtension* extension);
    void WriteConfig(XAppExtension* extension) const;
    bool HasPrintArea() const;

    // The overlay a mouse mode creates (null for none); public for the
    // tests of what each mode makes.
    OverlayPtr NewOverlayFor(unsigned short mode) const;

private:
    // The audit-trail record of a property change of the selected overlays
    // of that type; false when the evaluation refused it.
    bool TrailPropertyChange(const OverlayVector& overlays, OvrType type);
    void RegistrateList(XLoadList* list, short mode, void* user);
    void RegistrateListData(XLoadList* list, short mode, void* user);

    AnnotationList m_list;
    DrawParameter m_regionStyle;
    TextParameter m_textStyle;
    ArrowParameter m_arrowStyle;
    short m_referenceAngle = 0;
};
