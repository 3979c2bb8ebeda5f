#pragma once
// The coordinate axes of an evaluation ("Coord Trafo Ext", extension 390):
// a transformation from image (pixel) coordinates into axes coordinates,
// kept in the evaluation (part 90), painted as an axes overlay over the
// image and offered to the other extensions as a conversion service
// (messages 4001 to 4004). Its main use is the origin of an X-ray image
// plate: command 4005 moves the origin to the crossing (or the midpoint) of
// the origin lines of the measurement data, command 4007 to the centre of
// an origin ellipse. The region table asks it (command 1 to part 90) to
// give its regions their positions in axes coordinates.
//
// Decided once:
// - A transformation without inverse (a singular linear map, a value that
//   is not finite) would be inverted at every paint: one given by a
//   "CoordTrafo" setting is refused (the transformation stays), one read
//   from an evaluation file becomes the identity. A transformation counts
//   as invertible when three points go there and back within 1e-6.
// - The painter repaints the image when the coordinate data tells it of a
//   change, so that the axes drawn before go with the rest of the picture.

#include "base/geometry/d_point.h"
#include "base/geometry/lin_x_form.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_extension.h"
#include "modules/measurement-common/measurement_variant.h"
#include "overlay/core/img_overlay_list.h"

#include <memory>
#include <vector>

class AxesOverlay;
class RTransformation;

// The transformation itself; Transform maps image points to axes
// coordinates, TransformInvers axes coordinates back to the image.
class CoordTrafoData
{
public:
    CoordTrafoData();
    explicit CoordTrafoData(const RTransformation& trafo);

    // A clone of trafo; the previous one is released.
    void SetTrafo(const RTransformation& trafo);
    const RTransformation& GetTrafo() const { return *m_trafo; }

    void Transform(DPoint& p) const;
    void Transform(std::vector<DPoint>& points) const;
    void TransformInvers(DPoint& p) const;
    void TransformInvers(std::vector<DPoint>& points) const;

    // Three points far apart go there and back within 1e-6, all finite.
    static bool IsInvertible(const RTransformation& trafo);

private:
    std::shared_ptr<RTransformation> m_trafo;
};

class CoordTrafoDocData : public XDocData
{
public:
    static constexpr short XID = MEA_COORD_XID;
    enum : int
    {
        TAG_TRAFO = 1,
    };
    // Messages and commands of the conversion service.
    enum : int
    {
        CMD_REGION_POSITIONS = 1,
        MSG_IMAGE_TO_AXES = 4001,
        MSG_AXES_TO_IMAGE = 4002,
        MSG_IMAGE_TO_AXES_ALL = 4003,
        MSG_AXES_TO_IMAGE_ALL = 4004,
    };

    CoordTrafoDocData(XAppExtension* extension, short id, XData* data);
    ~CoordTrafoDocData() override;

    void Registrate(XLoadList* list, short mode, void* user) override;
    void ImportData(const XData& other) override;
    void* GetData() override { return &m_coord; }
    bool HasData() const override { return true; }
    XParam ReceiveMessage(short sender, int type, XParam param, XData* data) override;
    XParam ReceiveCommand(int cmd, XParam param, XData* data) override;

    const RTransformation& GetTrafo() const { return m_coord.GetTrafo(); }
    const CoordTrafoData& GetCoordData() const { return m_coord; }
    // Stores it, marks the evaluation changed and tells the observers
    // (message 8); every change of the transformation ends so.
    void SetTrafo(const RTransformation& trafo);
    void SetTrafo(const LinXForm& form);
    // p -> p - origin, replacing whatever transformation there was.
    void SetOrigin(const DPoint& origin);

    // "CoordTrafo": a readable, invertible text becomes the transformation;
    // false when the text was refused (the transformation stays). A new
    // part takes it as its start (asChange false): no change of the
    // evaluation, which may be one being read from its file.
    bool ReadConfig(XAppExtension* extension, bool asChange = true);
    void WriteConfig(XAppExtension* extension) const;

    // Every region of the region list (part 40), groups and averages too,
    // gets its centroid in axes coordinates as its position.
    void UpdateRegionPositions(XData* data) const;

private:
    void TransformationReadWrite(XLoader* loader, void* user);

    CoordTrafoData m_coord;
};

// Paints the axes overlay (a square of size axes units from the axes
// origin) through the inverted transformation onto the image.
class CoordTrafoPainter : public XMessageReceiver
{
public:
    static constexpr short XID = 91;

    CoordTrafoPainter();
    ~CoordTrafoPainter() override;

    XParam ReceiveMessage(short sender, int type, XParam param, XData* data) override;
    short XId() const override { return XID; }
    XData* GetXData() const override { return nullptr; }

    AxesOverlay* GetAxesOverlay();
    double GetSize() const { return m_size; }
    // Only for an evaluation with coordinate data.
    void Draw(XOutput& output, XData& data);
    // The image of the evaluation painted anew, axes included.
    void Draw(XData& data);

    // "CFG_COORDTRAFOPAINTER.SIZE" and the overlay's keys under the prefix
    // "CFG_COORDTRAFOPAINTER".
    void ReadConfig(XAppExtension* extension);
    void WriteConfig(XAppExtension* extension);

    // How often the image was painted anew for a change (for tests).
    int GetRepaints() const { return m_repaints; }

private:
    void MakeNewOverlay();

    double m_size = 100.0;
    ImgOverlayList m_overlays;
    int m_repaints = 0;
};

class CoordTrafoExt : public XAppExtension
{
public:
    static constexpr short XID = 390;

    CoordTrafoExt(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~CoordTrafoExt() override;

    void Terminate() override {}
    void InitDocDataXIds() override;
    XDocData* NewDocData(short xid, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void LoadConfig(XData& data, short xid) override;
    void SaveConfig(const XData& data, short xid) override;
    void PaintOverlays(short kind, XOutput& output, XData& data) override;
    XParam ReceiveMessage(short sender, int type, XParam param, XData* data) override;
    XParam ReceiveCommand(int cmd, XParam param, XData* data) override;
    void ChangeObserverLinks(const XObserverCommand& command) override;
    short XId() const override { return XID; }

    CoordTrafoPainter& GetPainter() { return *m_painter; }
    static CoordTrafoDocData* GetCoordData(const XData* data);

    // The origin from the origin lines of the measurement data: the crossing
    // of the first two, the midpoint of a single one.
    void SetOriginFromOriginLines(XData& data);

private:
    std::unique_ptr<CoordTrafoPainter> m_painter;
};
