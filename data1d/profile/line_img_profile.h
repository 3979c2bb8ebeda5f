#pragma once
// LineImgProfile: the profile of a straight or poly-line lane (gels, blots,
// TLC plates). It resamples itself along the image's reference axis when
// normalised, moves its bands with a lane whose geometry changed, merges
// another straight lane, and maps positions to Rf values between a TLC
// origin and front.

#include "data1d/profile/img_profile.h"

class LineLaneRegion;

class LineImgProfile : public ImgProfile
{
public:
    explicit LineImgProfile(Lane* lane);
    LineImgProfile(Lane* lane, const std::vector<double>& samples);
    // A copy for a lane, with the copied profile's resolution.
    LineImgProfile(Lane* lane, const LineImgProfile& other);
    ~LineImgProfile() override;

    using ImgProfile::Clone;
    std::shared_ptr<ImgProfile> Clone(Lane* lane) const override;
    // The lane's region as a line lane region; null for another kind.
    const LineLaneRegion* GetLineLaneRegion() const;

    // The samples resampled at every whole reference position the lane
    // covers become this channel's view; the map converts through the lane.
    // XERR_MEMORY when no resampled data can be made.
    XERROR Normalize() override;
    // The view samples resampled onto the Rf axis between the lane's Rf
    // start (0) and front (its Rf length), and the map converting to it;
    // XERR_NOTPROCESSED (nothing changed) when they are missing or
    // reversed, XERR_MEMORY when they lie so close that the stretched
    // view would be too long.
    XERROR RFNormalize();
    // 0 at the start, 1 at the front; 1e100 when either is not set.
    double GetRFValue(const Peak* band) const;
    double ProfileToRFNormal(double x) const;
    double RFNormalToProfile(double x) const;
    double ProfileToRFReference(double x) const;
    double RFReferenceToProfile(double x) const;

    // Moves the bands from the lane's current region to the new one (a
    // line lane region); bands that fall off it are removed.
    void MovePeaksDuringUpdate(const LaneRegion& to, PeakList* list) override;
    // Joins the other straight lane and its bands into this one.
    void Merge(const LineImgProfile* other);
    // The samples resized to the lane's length; the raw count.
    long Redim();

    void GetCellValue(const XColumn* column, const Peak* band, CellValue& cell) const override;
    void Registrate(XLoadList* list, short mode, void* user) override;

protected:
    void Init();

private:
    // The work samples resampled at the whole view positions a..b (callers
    // bound their count) become this channel's view: view sample i is the
    // sample at the profile position toProfile(from + i), the one below it
    // (plain axis, whole positions) or the line between the two around it
    // (Rf axis, positions between samples).
    enum class Reading
    {
        LowerSample,
        Interpolated,
    };
    void ShowResampled(double a, double b, double (LineImgProfile::*toProfile)(double) const,
                       double from, Reading reading);
};
