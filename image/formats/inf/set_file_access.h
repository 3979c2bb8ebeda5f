#pragma once
// A SET list: one INF+IMG image per line, the channels of one multi-channel
// image, in the folder named like the list without its extension. Read
// only.

#include "image/access/image_file_access.h"

#include <vector>

class SETFileAccess : public ImageFileAccess
{
public:
    SETFileAccess();

    void Copy(const ImageFileAccess& other) override;
    XERROR Open(const SV::DirEntry& file, uint16_t mode, bool flag) override;
    short GetImageFileAccessCount() const override;
    const ImageFileAccess* GetImageFileAccess(short index) const override;
    ImageFileAccess* GetImageFileAccess(short index) override;
    void AddProperties(PropertyList& list, PROPERTY kind) const override;

protected:
    ~SETFileAccess() override;
    XERROR readLine(int32_t line, void* buffer) override;
    XERROR writeLine(const void* buffer) override;

private:
    std::vector<SmartImageFileAccess> m_images;
};
