/*
 * Builds the program's list of studies from constant tables. Module descriptors pair a display
 * name with a file, and study descriptors refer to them by pointer, so one module can serve many
 * studies. A null-terminated table puts the study descriptors in order, and FillStudyList walks
 * it, creating one Study object per row and copying the row's ids, texts, flags and four module
 * lists into it. Nothing here loads a module file: names and file names are handed on as text. A
 * new study needs both its descriptor and an entry in the table, since a descriptor alone is not
 * reached by the walk.
 */
#include "app/study_table.h"

#include "framework/data/study.h"
#include "framework/extension/x_module.h"

namespace {

// Module names with the files that provide them; "Separator" and "Preview"
// are reserved names without a file.
const ModuleDescriptor kPreview{"Preview", ""};
const ModuleDescriptor kSingleGrayscaleImage_vximg510{"Single Grayscale Image", "vximg510.dll"};
// Two modules share the name "Histogram" but come from different files, which is why the constants
// carry the file in their names. The studies with the single grayscale or the color image list
// this one; those with the multiple grayscale image list kHistogram_vxim510.
const ModuleDescriptor kHistogram_vximg510{"Histogram", "vximg510.dll"};
// The suffix of the constant leaves out the underscore of the file name: _vxim510 stands for
// "vxim_510.dll", as _vxd1510 below does for "vxd1_510.dll". The string is what reaches the
// study's list, so it must keep the exact file name.
const ModuleDescriptor kGrayscaleDisplayControl_vxim510{"Grayscale Display Control",
                                                        "vxim_510.dll"};
const ModuleDescriptor kPublishingLayoutControl_vxout510{"Publishing Layout Control",
                                                         "vxout510.dll"};
// Manuals use the same descriptor type as program modules, with a PDF in place of a DLL. What
// makes an entry a manual is the list of the study it stands in, not its type, so the compiler
// accepts a manual among the controls.
const ModuleDescriptor kVexaBasic_VexaImageAnalyzerBasic{"Vexa ~Basic",
                                                         "Vexa Image Analyzer Basic.pdf"};
const ModuleDescriptor kVexaImageProcessing_VexaImageProcessing{"Vexa ~Image Processing",
                                                                "Vexa Image Processing.pdf"};
const ModuleDescriptor kMultipleGrayscaleImage_vxim510{"Multiple Grayscale Image", "vxim_510.dll"};
const ModuleDescriptor kHistogram_vxim510{"Histogram", "vxim_510.dll"};
const ModuleDescriptor kMultipleGrayscaleDisplayControl_vxim510{
    "Multiple Grayscale Display Control", "vxim_510.dll"};
// One shared object stands for every separator: a study may list its address several times, as
// kStudy4200 does in its documents. It is not null, so it does not end a list, and it takes up a
// slot like a real module.
const ModuleDescriptor kSeparator{"Separator", ""};
const ModuleDescriptor kArrayResultTable_dezev510{"Array Result Table", "dezev510.dll"};
const ModuleDescriptor kArrayProbeTable_zidi2510{"Array Probe Table", "zidi2510.dll"};
const ModuleDescriptor kArrayReplicates_zidi2510{"Array Replicates", "zidi2510.dll"};
const ModuleDescriptor kArrayElementalDisplay_zidi2510{"Array Elemental Display", "zidi2510.dll"};
const ModuleDescriptor kFilterElementalHistogram_zidi2510{"Filter Elemental Histogram",
                                                          "zidi2510.dll"};
const ModuleDescriptor kArrayAnalysisTable_zidi2510{"Array Analysis Table", "zidi2510.dll"};
const ModuleDescriptor kRidovOvezurozizuzControl_dezev510{"Ridov Ovezurozizuz Control",
                                                          "dezev510.dll"};
const ModuleDescriptor kFilterMeasurementControl_dezev510{"Filter Measurement Control",
                                                          "dezev510.dll"};
const ModuleDescriptor kArrayElementalControl_zidi2510{"Array Elemental Control", "zidi2510.dll"};
const ModuleDescriptor kArrayAnalysisControl_zidi2510{"Array Analysis Control", "zidi2510.dll"};
const ModuleDescriptor kVexaArray_VexaArrayQuorix{"Vexa ~Array", "Vexa Array Quorix.pdf"};
const ModuleDescriptor kZevivOzirControl_dezev510{"Zeviv Ozir Control", "dezev510.dll"};
const ModuleDescriptor kSlideResultTable_dezev510{"Slide Result Table", "dezev510.dll"};
const ModuleDescriptor kSlideProbeTable_zidi2510{"Slide Probe Table", "zidi2510.dll"};
const ModuleDescriptor kSlideResultComparison_zidi2510{"Slide Result Comparison", "zidi2510.dll"};
const ModuleDescriptor kSlideProbeComparison_zidi2510{"Slide Probe Comparison", "zidi2510.dll"};
const ModuleDescriptor kSlideElementalHistogram_zidi2510{"Slide Elemental Histogram",
                                                         "zidi2510.dll"};
const ModuleDescriptor kSlideMeasurementControl_dezev510{"Slide Measurement Control",
                                                         "dezev510.dll"};
const ModuleDescriptor kVexaMicroarray_VexaMicroarray{"Vexa ~Microarray", "Vexa Microarray.pdf"};
const ModuleDescriptor k1DProfile_vxd1510{"1D Profile", "vxd1_510.dll"};
const ModuleDescriptor k1DQuantityCalibration_vxd1510{"1D Quantity Calibration", "vxd1_510.dll"};
// Goes together with kGxPControl_vxglp510 from the same file: the studies that list this document
// are exactly those that list that control, name a .glp file and have bit 0x0001 set in their
// flags.
const ModuleDescriptor kAuditTrail_vxglp510{"Audit Trail", "vxglp510.dll"};
const ModuleDescriptor k1DTLCControl_vxd1t510{"1D TLC Control", "vxd1t510.dll"};
const ModuleDescriptor kTLCLaneControl_vxd1c510{"TLC Lane Control", "vxd1c510.dll"};
const ModuleDescriptor k1DCalibrationControl_vxd1510{"1D Calibration Control", "vxd1_510.dll"};
const ModuleDescriptor kGxPControl_vxglp510{"GxP Control", "vxglp510.dll"};
const ModuleDescriptor kVexa1DTLC_Vexa1DTLC{"Vexa ~1D TLC", "Vexa 1D-TLC.pdf"};
const ModuleDescriptor kRegionTable_vxd2510{"Region Table", "vxd2_510.dll"};
const ModuleDescriptor kRegionCalibration_vxd2510{"Region Calibration", "vxd2_510.dll"};
const ModuleDescriptor k2DTLCControl_vxd2t510{"2D TLC Control", "vxd2t510.dll"};
const ModuleDescriptor kNIRegionControl_vxd2510{"NI Region Control", "vxd2_510.dll"};
const ModuleDescriptor kRegionCalibrationControl_vxd2510{"Region Calibration Control",
                                                         "vxd2_510.dll"};
const ModuleDescriptor kVexa2DTLC_Vexa2DTLC{"Vexa ~2D TLC", "Vexa 2D-TLC.pdf"};
const ModuleDescriptor k1DLaneControl_vxd1c510{"1D Lane Control", "vxd1c510.dll"};
const ModuleDescriptor kMatSciDistanceMeasurementControl_vxmat510{
    "MatSci Distance Measurement Control", "vxmat510.dll"};
const ModuleDescriptor kVexa1DEvaluation_Vexa1DEvaluation{"Vexa ~1D Evaluation",
                                                          "Vexa 1D-Evaluation.pdf"};
const ModuleDescriptor kVexa2DDensitometry_Vexa2DDensitometry{"Vexa ~2D Densitometry",
                                                              "Vexa 2D-Densitometry.pdf"};
const ModuleDescriptor kDistanceMeasurement_vxcry510{"Distance Measurement", "vxcry510.dll"};
const ModuleDescriptor kCryDistanceMeasurementControl_vxcry510{"Cry Distance Measurement Control",
                                                               "vxcry510.dll"};
const ModuleDescriptor kCrystallographyLaneControl_vxd1c510{"Crystallography Lane Control",
                                                            "vxd1c510.dll"};
const ModuleDescriptor kCoordTrafoExt_vxcry510{"Coord Trafo Ext", "vxcry510.dll"};
const ModuleDescriptor kCrystalloExt_vxcry510{"Crystallo Ext", "vxcry510.dll"};
const ModuleDescriptor k2DRegionControl_vxd2510{"2D Region Control", "vxd2_510.dll"};
// The title is general although the file name speaks of 1D: both multi labeling studies, 2500 and
// the two-dimensional 5500, list this one manual.
const ModuleDescriptor kVexaMultiLabeling_Performing1DMultilabeling{
    "Vexa ~Multi Labeling", "Performing 1D-Multilabeling.pdf"};
const ModuleDescriptor kColonyTable_vxcol510{"Colony Table", "vxcol510.dll"};
const ModuleDescriptor kColonyCountingControl_vxcol510{"Colony Counting Control", "vxcol510.dll"};
const ModuleDescriptor kVexaColonyCounting_VexaColonyCounting{"Vexa ~Colony Counting",
                                                              "Vexa Colony Counting.pdf"};
const ModuleDescriptor kVexaWBA_VexaWholeBodyAutoradiography{"Vexa ~WBA",
                                                             "Vexa Whole Body Autoradiography.pdf"};
const ModuleDescriptor kColorImage_vxrgb510{"Color Image", "vxrgb510.dll"};
const ModuleDescriptor kPictureControl_vxrgb510{"Picture Control", "vxrgb510.dll"};
const ModuleDescriptor kRunlengthCalibration_vxrln510{"Runlength Calibration", "vxrln510.dll"};
const ModuleDescriptor kRunlengthCalibrationControl_vxrln510{"Runlength Calibration Control",
                                                             "vxrln510.dll"};
// The manual of the "+" variants 3010, 2110 and 2210. A plus sign cannot stand in an identifier,
// so the number at the end keeps this constant apart from the one for "Vexa 1D-Evaluation.pdf".
const ModuleDescriptor kVexa1DEvaluation_Vexa1DEvaluation_63{"Vexa ~1D Evaluation+",
                                                             "Vexa 1D-Evaluation+.pdf"};

// The values are positional: three ids, name, menu text, description, version, flags, master
// control, GLP file, then the lists of documents, controls, manuals and extensions. Neighbours of
// the same type, such as the two texts before the lists, can be swapped without a compiler error,
// so check the order when adding a row. Slots left out of a list are null, and that null ends the
// list; the empty braces here therefore mean no extensions.
const StudyDescriptor kStudy1000{
    1000,
    1000,
    1000,
    "Annotation",
    "~Annotation",
    "Annotation and print out of images",
    0x00010000u,
    0x0400,
    "",
    "",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing},
    {}};
// The control list ends with a separator, which is copied like the other entries, so this study
// gets three control entries although only two of them name a file.
const StudyDescriptor kStudy1500{
    1500,
    1500,
    1500,
    "Multi-Labelling Display",
    "~Multi-Labelling Display",
    "Display of multiple labelled images",
    0x00040000u,
    0x0400,
    "Multi Channel Control",
    "",
    {&kPreview, &kMultipleGrayscaleImage_vxim510, &kHistogram_vxim510},
    {&kMultipleGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing},
    {}};
// The menu text is the name with a tilde put into it, here before the second letter. The tilde is
// part of the string and is passed on unchanged; the plain name is kept separately for that
// reason.
const StudyDescriptor kStudy4000{
    4000,
    4000,
    4000,
    "Array Quorix",
    "A~rray Quorix",
    "Evaluation of macroarrays",
    0x00030003u,
    0x0400,
    "Filter Measurement Control",
    "",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &kSeparator,
     &kArrayResultTable_dezev510, &kArrayProbeTable_zidi2510, &kSeparator,
     &kArrayReplicates_zidi2510, &kArrayElementalDisplay_zidi2510,
     &kFilterElementalHistogram_zidi2510, &kSeparator, &kArrayAnalysisTable_zidi2510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &kRidovOvezurozizuzControl_dezev510, &kFilterMeasurementControl_dezev510, &kSeparator,
     &kArrayElementalControl_zidi2510, &kArrayAnalysisControl_zidi2510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexaArray_VexaArrayQuorix},
    {}};
// A variant of study 4000: its own first id, but 4000 for the other two. The module lists match
// those of 4000 except that kZevivOzirControl_dezev510 replaces
// kRidovOvezurozizuzControl_dezev510. Its menu text is a wording of its own, so menu text cannot
// be derived from the name.
const StudyDescriptor kStudy4010{
    4010,
    4000,
    4000,
    "Zeviv Ozir",
    "A~rray Easy",
    "Evaluation of macroarrays",
    0x00030003u,
    0x0400,
    "Filter Measurement Control",
    "",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &kSeparator,
     &kArrayResultTable_dezev510, &kArrayProbeTable_zidi2510, &kSeparator,
     &kArrayReplicates_zidi2510, &kArrayElementalDisplay_zidi2510,
     &kFilterElementalHistogram_zidi2510, &kSeparator, &kArrayAnalysisTable_zidi2510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &kZevivOzirControl_dezev510, &kFilterMeasurementControl_dezev510, &kSeparator,
     &kArrayElementalControl_zidi2510, &kArrayAnalysisControl_zidi2510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexaArray_VexaArrayQuorix},
    {}};
// Has the longest document list of the table: 15 entries, separators included. FillStudyList reads
// at most 16 documents, so there is room for one more before that limit has to grow together with
// the descriptor.
const StudyDescriptor kStudy4200{
    4200,
    4200,
    4200,
    "Microarray",
    "~Microarray",
    "Evaluation of high density microarrays",
    0x00010000u,
    0x0400,
    "Grayscale Display Control",
    "",
    {&kPreview, &kMultipleGrayscaleImage_vxim510, &kHistogram_vxim510, &kSeparator,
     &kSlideResultTable_dezev510, &kSlideProbeTable_zidi2510, &kSeparator,
     &kSlideResultComparison_zidi2510, &kSlideProbeComparison_zidi2510, &kSeparator,
     &kArrayElementalDisplay_zidi2510, &kSlideElementalHistogram_zidi2510,
     &kArrayReplicates_zidi2510, &kSeparator, &kArrayAnalysisTable_zidi2510},
    {&kMultipleGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &kRidovOvezurozizuzControl_dezev510, &kSlideMeasurementControl_dezev510, &kSeparator,
     &kArrayElementalControl_zidi2510, &kArrayAnalysisControl_zidi2510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexaMicroarray_VexaMicroarray},
    {}};
// The first row with the GLP set: flag bit 0x0001, a .glp file, the Audit Trail document and the
// GxP Control. The rows here have either all four or none, so change them together. Here 0x0401
// combines 0x0001 with 0x0400.
const StudyDescriptor kStudy2300{
    2300,
    2300,
    2300,
    "1D Thin Layer Chromatography",
    "~1D Thin Layer Chromatography",
    "Thin layer chromatography in image lanes",
    0x00030000u,
    0x0401,
    "TLC Lane Control",
    "1d-tlc.glp",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &k1DProfile_vxd1510,
     &k1DQuantityCalibration_vxd1510, &kAuditTrail_vxglp510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &k1DTLCControl_vxd1t510, &kTLCLaneControl_vxd1c510, &k1DCalibrationControl_vxd1510,
     &kSeparator, &kGxPControl_vxglp510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexa1DTLC_Vexa1DTLC},
    {}};
// Carries the GLP set with flags 0x0001, without the 0x0400 that study 2300 has as well; the two
// bits are set independently of each other.
const StudyDescriptor kStudy5300{
    5300,
    5300,
    5300,
    "2D Thin Layer Chromatography",
    "~2D Thin Layer Chromatography",
    "Thin layer chromatography in two dimensions",
    0x00030000u,
    0x0001,
    "NI Region Control",
    "2d-tlc.glp",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &kRegionTable_vxd2510,
     &kRegionCalibration_vxd2510, &kAuditTrail_vxglp510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &k2DTLCControl_vxd2t510, &kNIRegionControl_vxd2510, &kRegionCalibrationControl_vxd2510,
     &kSeparator, &kGxPControl_vxglp510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexa2DTLC_Vexa2DTLC},
    {}};
const StudyDescriptor kStudy6000{
    6000,
    6000,
    6000,
    "Material Science",
    "~Material Science",
    "Collection of quantification tools for material sciences",
    0x00030000u,
    0x0400,
    "NI Region Control",
    "",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &k1DProfile_vxd1510,
     &kRegionTable_vxd2510, &kRegionCalibration_vxd2510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &k1DLaneControl_vxd1c510, &kSeparator, &kNIRegionControl_vxd2510,
     &kRegionCalibrationControl_vxd2510, &kSeparator, &kMatSciDistanceMeasurementControl_vxmat510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexa1DEvaluation_Vexa1DEvaluation, &kVexa2DDensitometry_Vexa2DDensitometry},
    {}};
// The three module lists are the same as those of study 6000, down to the order; ids, name, menu
// text and description differ. The lists are written out twice, so a module added to one study
// does not appear in the other.
const StudyDescriptor kStudy6100{
    6100,
    6100,
    6100,
    "Crystallography",
    "~Crystallography",
    "Collection of quantification tools for crystallography",
    0x00030000u,
    0x0400,
    "NI Region Control",
    "",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &k1DProfile_vxd1510,
     &kRegionTable_vxd2510, &kRegionCalibration_vxd2510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &k1DLaneControl_vxd1c510, &kSeparator, &kNIRegionControl_vxd2510,
     &kRegionCalibrationControl_vxd2510, &kSeparator, &kMatSciDistanceMeasurementControl_vxmat510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexa1DEvaluation_Vexa1DEvaluation, &kVexa2DDensitometry_Vexa2DDensitometry},
    {}};
// The one row with extensions, both from "vxcry510.dll", which also provides its additional
// document and its distance control. It is an entry of the table like the others, so FillStudyList
// adds it to the list without any condition.
const StudyDescriptor kStudy6110{
    6110,
    6110,
    6110,
    "dev. Crystallography",
    "dev. ~Crystallography",
    "Collection of quantification tools for crystallography",
    0x00010000u,
    0x0400,
    "NI Region Control",
    "",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &k1DProfile_vxd1510,
     &kRegionTable_vxd2510, &kRegionCalibration_vxd2510, &kDistanceMeasurement_vxcry510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &kCryDistanceMeasurementControl_vxcry510, &kSeparator, &kCrystallographyLaneControl_vxd1c510,
     &kSeparator, &kNIRegionControl_vxd2510, &kRegionCalibrationControl_vxd2510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexa1DEvaluation_Vexa1DEvaluation,
     &kVexa2DDensitometry_Vexa2DDensitometry},
    {&kCoordTrafoExt_vxcry510, &kCrystalloExt_vxcry510}};
const StudyDescriptor kStudy5100{
    5100,
    5100,
    5100,
    "2D Densitometry",
    "~2D Densitometry",
    "Quantitativ evaluation of image regions",
    0x00030000u,
    0x0400,
    "2D Region Control",
    "",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &kRegionTable_vxd2510,
     &kRegionCalibration_vxd2510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &k2DRegionControl_vxd2510, &kRegionCalibrationControl_vxd2510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexa2DDensitometry_Vexa2DDensitometry},
    {}};
// Study 5100 with the GLP set added. Its second id is 5100, which ties it to that study, while its
// third stays its own, unlike study 4010, where both point to the base study.
const StudyDescriptor kStudy5110{
    5110,
    5100,
    5110,
    "2D Densitometry+",
    "~2D Densitometry+",
    "Quantitativ evaluation of image regions",
    0x00030000u,
    0x0001,
    "2D Region Control",
    "2d-densitometry.glp",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &kRegionTable_vxd2510,
     &kRegionCalibration_vxd2510, &kAuditTrail_vxglp510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &k2DRegionControl_vxd2510, &kRegionCalibrationControl_vxd2510, &kSeparator,
     &kGxPControl_vxglp510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing},
    {}};
// The modules of study 5100 with the single image, its histogram and its display control exchanged
// for the multiple image ones. These three belong together: the rows that show multiple grayscale
// images take all of them from "vxim_510.dll".
const StudyDescriptor kStudy5500{
    5500,
    5100,
    5500,
    "2D Multi Labeling",
    "~2D Multi Labeling",
    "Quantitativ evaluation of multiple images",
    0x00030000u,
    0x0000,
    "2D Region Control",
    "",
    {&kPreview, &kMultipleGrayscaleImage_vxim510, &kHistogram_vxim510, &kRegionTable_vxd2510,
     &kRegionCalibration_vxd2510},
    {&kMultipleGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &k2DRegionControl_vxd2510, &kRegionCalibrationControl_vxd2510, &kSeparator},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexa2DDensitometry_Vexa2DDensitometry, &kVexaMultiLabeling_Performing1DMultilabeling},
    {}};
const StudyDescriptor kStudy5400{
    5400,
    5400,
    5400,
    "Colony Counting",
    "~Colony Counting",
    "Colony counting on gray scale images",
    0x00010000u,
    0x0400,
    "Colony Counting Control",
    "",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &kColonyTable_vxcol510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &kColonyCountingControl_vxcol510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexaColonyCounting_VexaColonyCounting},
    {}};
// The description is an empty string rather than a null pointer, so FillStudyList can build its
// string from it in the same way as for the other rows.
const StudyDescriptor kStudy5200{
    5200,
    5200,
    5200,
    "Whole Body Autoradiography",
    "~Whole Body Autoradiography",
    "",
    0x00030000u,
    0x0001,
    "NI Region Control",
    "wba.glp",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &kRegionTable_vxd2510,
     &kRegionCalibration_vxd2510, &kAuditTrail_vxglp510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &kNIRegionControl_vxd2510, &kRegionCalibrationControl_vxd2510, &kSeparator,
     &kGxPControl_vxglp510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexaWBA_VexaWholeBodyAutoradiography},
    {}};
// Differs from study 5200 by the color image in place of the single grayscale one and by the added
// Picture Control. It shares the other study's second and third ids and names the same "wba.glp",
// so a change to that file name concerns both rows.
const StudyDescriptor kStudy5210{
    5210,
    5200,
    5200,
    "Whole Body Autoradiography Professional",
    "~Whole Body Autoradiography Professional",
    "",
    0x00040000u,
    0x0001,
    "NI Region Control",
    "wba.glp",
    {&kPreview, &kColorImage_vxrgb510, &kHistogram_vximg510, &kRegionTable_vxd2510,
     &kRegionCalibration_vxd2510, &kAuditTrail_vxglp510},
    {&kGrayscaleDisplayControl_vxim510, &kPictureControl_vxrgb510, &kSeparator,
     &kPublishingLayoutControl_vxout510, &kNIRegionControl_vxd2510,
     &kRegionCalibrationControl_vxd2510, &kSeparator, &kGxPControl_vxglp510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexaWBA_VexaWholeBodyAutoradiography},
    {}};
// Combines the modules of studies 2100 and 2200: the quantity calibration with its control from
// the first, the runlength calibration with its control from the second. A change to either
// calibration pair therefore usually has to be made here as well.
const StudyDescriptor kStudy3000{
    3000,
    3000,
    3000,
    "1D Evaluation",
    "~1D Evaluation",
    "Quantitativ and qualitativ evaluation of image lanes",
    0x00030000u,
    0x0400,
    "1D Lane Control",
    "",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &k1DProfile_vxd1510,
     &k1DQuantityCalibration_vxd1510, &kRunlengthCalibration_vxrln510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &k1DLaneControl_vxd1c510, &k1DCalibrationControl_vxd1510,
     &kRunlengthCalibrationControl_vxrln510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexa1DEvaluation_Vexa1DEvaluation},
    {}};
const StudyDescriptor kStudy3010{
    3010,
    3000,
    3010,
    "1D Evaluation+",
    "~1D Evaluation+",
    "Quantitativ and qualitativ evaluation of image lanes",
    0x00010000u,
    0x0401,
    "1D Lane Control",
    "1d-evaluation.glp",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &k1DProfile_vxd1510,
     &k1DQuantityCalibration_vxd1510, &kRunlengthCalibration_vxrln510, &kAuditTrail_vxglp510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &k1DLaneControl_vxd1c510, &k1DCalibrationControl_vxd1510,
     &kRunlengthCalibrationControl_vxrln510, &kSeparator, &kGxPControl_vxglp510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexa1DEvaluation_Vexa1DEvaluation_63},
    {}};
// Study 3000 without the runlength document and control. The second id is 3000 while the first and
// third are 2100, so the number of a study does not tell its family: 2100 belongs with 3000.
const StudyDescriptor kStudy2100{
    2100,
    3000,
    2100,
    "1D Densitometry",
    "~1D Densitometry",
    "Quantitativ evaluation of image lanes",
    0x00030000u,
    0x0400,
    "1D Lane Control",
    "",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &k1DProfile_vxd1510,
     &k1DQuantityCalibration_vxd1510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &k1DLaneControl_vxd1c510, &k1DCalibrationControl_vxd1510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexa1DEvaluation_Vexa1DEvaluation},
    {}};
const StudyDescriptor kStudy2110{
    2110,
    3000,
    2110,
    "1D Densitometry+",
    "~1D Densitometry+",
    "Quantitativ evaluation of image lanes",
    0x00010000u,
    0x0401,
    "1D Lane Control",
    "1d-densitometry.glp",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &k1DProfile_vxd1510,
     &k1DQuantityCalibration_vxd1510, &kAuditTrail_vxglp510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &k1DLaneControl_vxd1c510, &k1DCalibrationControl_vxd1510, &kSeparator, &kGxPControl_vxglp510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexa1DEvaluation_Vexa1DEvaluation_63},
    {}};
// The counterpart of study 2100: it keeps the runlength calibration and its control and leaves out
// the quantity calibration and the 1D Calibration Control.
const StudyDescriptor kStudy2200{
    2200,
    3000,
    2200,
    "1D Runlength Determination",
    "~1D Runlength Determination",
    "Qualitativ evaluation of image lanes",
    0x00030000u,
    0x0400,
    "1D Lane Control",
    "",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &k1DProfile_vxd1510,
     &kRunlengthCalibration_vxrln510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &k1DLaneControl_vxd1c510, &kRunlengthCalibrationControl_vxrln510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexa1DEvaluation_Vexa1DEvaluation},
    {}};
const StudyDescriptor kStudy2210{
    2210,
    2200,
    2210,
    "1D Runlength Determination+",
    "~1D Runlength Determination+",
    "Qualitativ evaluation of image lanes",
    0x00010000u,
    0x0401,
    "1D Lane Control",
    "1d-runlength.glp",
    {&kPreview, &kSingleGrayscaleImage_vximg510, &kHistogram_vximg510, &k1DProfile_vxd1510,
     &kRunlengthCalibration_vxrln510, &kAuditTrail_vxglp510},
    {&kGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &k1DLaneControl_vxd1c510, &kRunlengthCalibrationControl_vxrln510, &kSeparator,
     &kGxPControl_vxglp510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexa1DEvaluation_Vexa1DEvaluation_63},
    {}};
// The modules of study 2200 in their multiple image form, with the multi labeling manual added.
// The flags are 0, as in 5500, the other multi labeling study.
const StudyDescriptor kStudy2500{
    2500,
    3000,
    2500,
    "1D Multi Labeling",
    "~1D Multi Labeling",
    "Quantitativ and qualitativ evaluation of multiple images",
    0x00030000u,
    0x0000,
    "1D Lane Control",
    "",
    {&kPreview, &kMultipleGrayscaleImage_vxim510, &kHistogram_vxim510, &k1DProfile_vxd1510,
     &kRunlengthCalibration_vxrln510},
    {&kMultipleGrayscaleDisplayControl_vxim510, &kPublishingLayoutControl_vxout510, &kSeparator,
     &k1DLaneControl_vxd1c510, &kRunlengthCalibrationControl_vxrln510},
    {&kVexaBasic_VexaImageAnalyzerBasic, &kVexaImageProcessing_VexaImageProcessing,
     &kVexa1DEvaluation_Vexa1DEvaluation, &kVexaMultiLabeling_Performing1DMultilabeling},
    {}};

} // namespace

// The order here, not the numeric order of the ids, sets the order of the studies and their
// ordinals: kStudy1000 becomes 1, kStudy3000 becomes 17 and kStudy2500 becomes 23. Inserting a row
// in the middle shifts the ordinals of those after it. The closing nullptr must stay last, because
// the walk knows no other end.
const StudyDescriptor* const kStudyTable[] = {
    &kStudy1000, &kStudy1500, &kStudy4000, &kStudy4010, &kStudy4200, &kStudy2300,
    &kStudy5300, &kStudy6000, &kStudy6100, &kStudy6110, &kStudy5100, &kStudy5110,
    &kStudy5500, &kStudy5400, &kStudy5200, &kStudy5210, &kStudy3000, &kStudy3010,
    &kStudy2100, &kStudy2110, &kStudy2200, &kStudy2210, &kStudy2500, nullptr};

namespace {

// Copies one of a study's module lists into the given list, keeping the order and any repeated
// separators. The array arrives as a plain pointer, so its length is lost and the caller must pass
// the capacity; a size above the real one could read past the end of a full array.
void AddModules(Study::ModuleList& list, const ModuleDescriptor* const* descriptors, int size)
{
    // Ends at the first null or at the capacity, whichever comes first. The 15 documents of
    // kStudy4200 stop at i = 15 on the null, an empty list stops at i = 0, and a completely filled
    // array has no null, so the size is tested before the slot is read. A null between two modules
    // would hide those after it.
    for (int i = 0; i < size && descriptors[i]; ++i)
        list.Add(SV::String(descriptors[i]->name), SV::String(descriptors[i]->file));
}

} // namespace

// Appends a new Study for each row of the table. The given list is not emptied first, so calling
// this twice on one list passes it a second set of 23 objects whose ordinals start at 1 again.
void FillStudyList(StudyList& list)
{
    // Raised before use, so the first study gets 1 and 0 is not given out.
    uint16_t ordinal = 0;
    for (const StudyDescriptor* const* row = kStudyTable; *row; ++row) {
        const StudyDescriptor& d = **row;
        // No pointer to the object is kept here and nothing here deletes it: after AddEntry the
        // list is what holds it.
        auto* study = new Study();
        study->SetName(SV::String(d.name));
        study->SetUniqueId(d.studyId);
        // Narrowed to 16 bits. The ids in the table go up to 6110 and fit; one above 65535 would
        // be cut off silently by the cast.
        study->SetFamilyId(uint16_t(d.familyId));
        study->SetLoadTag(d.dataId);
        // The descriptor's value is unsigned and the setter takes a signed one. The highest
        // version in the table, 0x00040000, is far below the sign bit, so the cast keeps the
        // value.
        study->SetVersionLong(int32_t(d.version));
        study->SetFlags(d.flags);
        study->SetGlpFile(SV::String(d.glpFile));
        study->SetMenuText(SV::String(d.menuText));
        study->SetDescription(SV::String(d.description));
        // Passed on as text, not as a pointer to a descriptor, and not compared with the control
        // list here. When a control that is named as a master control is renamed, the rows that
        // name it must be changed by hand.
        study->SetMasterCtl(SV::String(d.masterControl));
        study->SetOrdinal(++ordinal);
        // The sizes 16, 12, 11 and 10 are the limits for the four descriptor lists and must not
        // exceed the array lengths that StudyDescriptor declares. If an array there grows but its
        // number here does not, entries beyond the old limit are dropped without a message.
        AddModules(study->GetDocList(), d.documents, 16);
        AddModules(study->GetCtlList(), d.controls, 12);
        AddModules(study->GetExtList(), d.extensions, 11);
        // Manuals stand before extensions in the rows but are copied after them here; the member
        // names decide which list is read, so this order does not matter.
        AddModules(study->GetManualList(), d.manuals, 10);
        // Comes last so that the list receives a study whose ids, texts and module lists are
        // already filled in.
        list.AddEntry(study);
    }
}
