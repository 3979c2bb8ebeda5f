#pragma once
// A small TWAIN client: opens the source manager (libtwain.so, loaded by
// name from the program's folder), lets the user pick a source or opens
// the default one, negotiates a few capabilities, enables the source's own
// window, watches the window messages through the SV message hook and
// takes the images by native, file or memory transfer. VexaApp derives
// from it and turns every image into a new evaluation.

#include "platform/twain/twain.h"

#include <cstdint>

// Helpers on TWAIN containers in movable global memory; 0 on success, 1
// when the memory cannot be locked or allocated.
float Fix32ToFloat(TW_FIX32 value);
TW_FIX32 FloatToFix32(float value);
int ExtractCurrentValue(TW_CAPABILITY* cap, void* out);
int ExtractOneValue(TW_CAPABILITY* cap, void* out);
int ExtractRangeValue(TW_CAPABILITY* cap, void* out, int which);
int ExtractArrayValue(TW_CAPABILITY* cap, void* out, int position);
int ExtractEnumerationValue(TW_CAPABILITY* cap, void* out, int position);
int BuildOneValue(TW_CAPABILITY* cap, TW_UINT16 itemType, TW_UINT32 value);
int BuildEnumeration(TW_CAPABILITY* cap, const TW_ENUMERATION* header, const void* items);
TW_UINT16 TwainItemSize(short itemType);
int TWIndexOfUINT16(TW_UINT16 value, const TW_UINT16* list, int count);
TW_UINT16 TwainFileFormat(const char* ext);
const char* TwainFileExtension(TW_UINT16 format);

// The hook that hands window messages to the object whose source is open.
bool TwainHook(uint32_t hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam, int32_t& result);

class XTwain
{
public:
    XTwain();
    virtual ~XTwain();
    XTwain(const XTwain&) = delete;
    XTwain& operator=(const XTwain&) = delete;

    // Whether a source can be had (a default source exists); opens and
    // closes the manager within the call. When not, GetDefaultCondition
    // says why (TWCC_SEARCHING: the manager still looks for sources).
    virtual bool InitTwain(uint32_t window);
    // Checks or replaces the target of a file transfer (at most 255
    // characters); false cancels the transfer.
    virtual bool DefaultPath(char* path);
    virtual bool Negotiate();
    // One image arrived; 0 when it was taken, 1 otherwise.
    virtual int ImageInit(TW_IDENTITY* source, TW_IMAGEINFO* info);
    // One memory strip (info with the first, both null when the transfer
    // broke off); false stops the transfer.
    virtual bool SetMemXFerData(TW_IMAGEINFO* info, TW_IMAGEMEMXFER* strip);

    bool OpenDSM();
    bool CloseDSM();
    bool OpenDS();
    bool CloseDS();
    bool EnableDS();
    bool DisableDS();
    bool ShowDS();
    void TerminateTwain();
    bool SelectSource(uint32_t window);
    bool Acquire(uint32_t window, const char* sourceName);

    bool NegotiatePixelType();
    bool NegotiateXFerMech();
    bool NegotiateCompression();
    bool NegotiateUnit();
    bool NegotiateBitDepth();
    bool NegotiateFileXFer();
    int Transfer();
    TW_UINT16 ImageXFer(TW_IMAGEINFO* info);
    TW_UINT16 NativeXFer();
    TW_UINT16 FileXFer();
    TW_UINT16 MemXFer(TW_IMAGEINFO* info);

    bool Hook(uint32_t hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam, int32_t& result);

    bool IsManagerOpen() const { return m_managerOpen; }
    // The manager's condition of the last InitTwain that found no default
    // source (TWCC_SUCCESS after one that found it, or without a manager).
    TW_UINT16 GetDefaultCondition() const { return m_defaultCondition; }
    bool IsSourceOpen() const { return m_sourceOpen; }
    const TW_IDENTITY& GetAppIdentity() const { return m_appIdentity; }
    const TW_IDENTITY& GetSourceIdentity() const { return m_sourceIdentity; }
    TW_UINT16 GetXFerMech() const { return m_xferMech; }
    uint32_t GetSourceWindow() const { return m_sourceWindow; }
    // The manager's library (default "twain", the program's libtwain.so).
    void SetManagerLibrary(const char* name) { m_managerLibrary = name; }

protected:
    // A call of the manager with the application's identity as origin.
    TW_UINT16 Entry(TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data);
    TW_UINT16 SourceEntry(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
    {
        return Entry(&m_sourceIdentity, group, dat, msg, data);
    }
    // Gets a capability and reads its current value (integer types).
    bool GetCurrent(TW_UINT16 capability, void* out);
    bool SetEnumeration(TW_UINT16 capability, const TW_UINT16* list, int count, int current,
                        int byDefault);

    TW_IDENTITY m_appIdentity;
    TW_UINT16 m_compressionList[2];
    TW_UINT16 m_compression;
    TW_UINT16 m_pixelTypeList[1];
    TW_UINT16 m_pixelType;
    TW_UINT16 m_unitList[5];
    TW_UINT16 m_unit;
    TW_UINT16 m_xferMechList[3];
    TW_UINT16 m_xferMech;
    TW_UINT16 m_xferSetting;
    TW_UINT16 m_fileFormat;
    TW_UINT16 m_bitDepth;
    TW_UINT16 m_pixelFlavor;
    char m_filePath[256];
    char m_fileFormatText[32];
    bool m_fileSetupChanged;
    TW_HANDLE m_nativeImage;
    uint32_t m_parentWindow;
    uint32_t m_sourceWindow;
    TW_IDENTITY m_sourceIdentity;
    bool m_sourceOpen;
    DSMENTRYPROC m_entry;
    bool m_managerOpen;
    void* m_managerModule;
    bool (*m_previousHook)(uint32_t, uint32_t, uintptr_t, intptr_t, int32_t&);
    const char* m_managerLibrary = "twain";
    TW_UINT16 m_defaultCondition = TWCC_SUCCESS;
};
