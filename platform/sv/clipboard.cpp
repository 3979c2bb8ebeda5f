/*
 * Moves text, pictures, metafiles, raw data and file lists to and from the system clipboard, and
 * numbers the formats registered by name. Copies gather in one process-wide Pending set: a copy
 * first has SyncPending drop the set if the clipboard no longer holds it, then adds its own form,
 * and HandOver offers the whole set again. Several copies in a row thus offer one content in
 * several forms, until Clear or a foreign copy starts afresh. Pastes read the system clipboard
 * itself, not the set. Without a QGuiApplication copies fail and pastes come back empty.
 */
#include "platform/sv/clipboard.h"

#include "platform/sv/bitmap.h"
#include "platform/sv/gdi_metafile.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/virtual_device.h"
#include "platform/win/charset.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <map>

namespace SV {

namespace {

const char* const kMimeText = "text/plain";
const char* const kMimeEmf = "image/x-emf";
const char* const kMimeWmf = "image/x-wmf";
const char* const kMimePrivate = "application/x-vexa-private";
const char* const kMimePrefix = "application/x-vexa-";

// Registered names in the order of registration; number = first + index.
std::vector<String>& Registered()
{
    // Names are only ever appended, so a number once given out keeps its meaning as long as the
    // process runs.
    static std::vector<String> names;
    return names;
}

// Compares without regard to case by the Windows-1252 rules. The casts keep characters above 127
// from turning negative where char is signed.
bool SameName(const String& a, const String& b)
{
    if (a.Len() != b.Len()) return false;
    for (uint16_t i = 0; i < a.Len(); ++i)
        if (Win::ToUpper1252(static_cast<unsigned char>(a[i])) !=
            Win::ToUpper1252(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// What this process put on the clipboard since the last Clear; each copy
// adds to it and hands the whole set to the system clipboard again.
struct Pending
{
    // Identifies our own content by address: while the clipboard still returns this object, nobody
    // else has replaced it. It is compared, never read through.
    const QMimeData* handedOver = nullptr;
    bool hasText = false;
    QString text;
    bool hasImage = false;
    QImage image;
    QList<QUrl> urls;
    std::map<QString, QByteArray> data;
};

Pending& Current()
{
    static Pending p;
    return p;
}

QClipboard* SystemClipboard()
{
    // A program with a plain QCoreApplication, or none yet, has no clipboard; asking Qt for one
    // needs the GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    return QGuiApplication::clipboard();
}

// Forgets what was copied here once another program (or Qt) replaced it.
void SyncPending()
{
    Pending& p = Current();
    QClipboard* cb = SystemClipboard();
    if (!cb || cb->mimeData() != p.handedOver) p = Pending();
}

bool HandOver()
{
    QClipboard* cb = SystemClipboard();
    if (!cb) return false;
    Pending& p = Current();
    // A fresh object is needed for each copy, because the clipboard takes ownership in setMimeData
    // and the one before may be gone.
    auto* mime = new QMimeData;
    if (p.hasText) mime->setText(p.text);
    if (p.hasImage) mime->setImageData(p.image);
    if (!p.urls.isEmpty()) mime->setUrls(p.urls);
    for (const auto& [type, bytes] : p.data)
        mime->setData(type, bytes);
    cb->setMimeData(mime);
    // The pointer is read back from the clipboard, since SyncPending compares with what mimeData
    // returns and not with what was passed in.
    p.handedOver = cb->mimeData();
    return true;
}

const QMimeData* Mime()
{
    QClipboard* cb = SystemClipboard();
    return cb ? cb->mimeData() : nullptr;
}

} // namespace

// Registering a name again, in whatever case, gives the number it already has and keeps the first
// spelling. The third different name gets FORMAT_FIRST_REGISTERED + 2. An empty name gives 0,
// which no registration uses.
uint32_t Exchange::RegisterFormatName(const String& name)
{
    if (name.Len() == 0) return 0;
    std::vector<String>& names = Registered();
    for (size_t i = 0; i < names.size(); ++i)
        if (SameName(names[i], name)) return FORMAT_FIRST_REGISTERED + static_cast<uint32_t>(i);
    names.push_back(name);
    return FORMAT_FIRST_REGISTERED + static_cast<uint32_t>(names.size() - 1);
}

String Exchange::GetFormatName(uint32_t format)
{
    const std::vector<String>& names = Registered();
    // The lower bound is tested first because the subtraction is unsigned and would wrap to a huge
    // number for smaller formats.
    if (format < FORMAT_FIRST_REGISTERED || format - FORMAT_FIRST_REGISTERED >= names.size())
        return String();
    return names[format - FORMAT_FIRST_REGISTERED];
}

String Exchange::GetMimeType(uint32_t format)
{
    switch (format) {
    case FORMAT_STRING:
        return String(kMimeText);
    case FORMAT_BITMAP:
        return String("image/png");
    case FORMAT_GDIMETAFILE:
        return String(kMimeEmf);
    case FORMAT_PRIVATE:
        return String(kMimePrivate);
    case FORMAT_FILE:
        return String("text/uri-list");
    default:
        break;
    }
    String name = GetFormatName(format);
    // An empty type tells HasFormat, CopyData and PasteData that the format is unknown.
    if (name.Len() == 0) return String();
    // A MIME subtype keeps letters, digits and . + - _; anything else
    // becomes an underscore.
    std::string type = kMimePrefix;
    for (uint16_t i = 0; i < name.Len(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // A format registered as "My Format/2" becomes the prefix followed by My_Format_2.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '+' || c == '-' || c == '_';
        type.push_back(ok ? static_cast<char>(c) : '_');
    }
    return String(std::string_view(type));
}

bool Clipboard::Clear()
{
    QClipboard* cb = SystemClipboard();
    if (!cb) return false;
    // The set goes together with the clipboard's content, so forms copied earlier do not come back
    // with the next copy.
    Current() = Pending();
    cb->clear();
    return true;
}

bool Clipboard::HasFormat(uint32_t format)
{
    const QMimeData* m = Mime();
    if (!m) return false;
    switch (format) {
    case FORMAT_STRING:
        return m->hasText();
    case FORMAT_BITMAP:
        return m->hasImage();
    case FORMAT_GDIMETAFILE:
        // Either kind of metafile is enough, since other programs may offer just one; our own
        // copies carry both.
        return m->hasFormat(kMimeEmf) || m->hasFormat(kMimeWmf);
    case FORMAT_FILE:
        return m->hasUrls();
    default: {
        String type = Exchange::GetMimeType(format);
        return type.Len() > 0 && m->hasFormat(type.ToQString());
    }
    }
}

uint16_t Clipboard::GetFormatCount()
{
    uint16_t n = 0;
    // GetFormat returns 0 past the last format, which ends the count. Each call builds its list
    // anew from the clipboard's present content.
    while (GetFormat(n) != 0)
        ++n;
    return n;
}

// Lists the built-in formats first, then the registered ones in order of registration. With text
// and the second registered format present, index 0 gives FORMAT_STRING, index 1 gives
// FORMAT_FIRST_REGISTERED + 1 and index 2 gives 0.
uint32_t Clipboard::GetFormat(uint16_t index)
{
    std::vector<uint32_t> present;
    for (uint32_t f = FORMAT_STRING; f <= FORMAT_FILE; ++f)
        if (HasFormat(f)) present.push_back(f);
    for (size_t i = 0; i < Registered().size(); ++i) {
        uint32_t f = FORMAT_FIRST_REGISTERED + static_cast<uint32_t>(i);
        if (HasFormat(f)) present.push_back(f);
    }
    return index < present.size() ? present[index] : 0;
}

bool Clipboard::CopyString(const String& text)
{
    SyncPending();
    // Replaces text copied earlier, but a picture or data still in the set stays beside it.
    Current().hasText = true;
    Current().text = text.ToQString();
    return HandOver();
}

String Clipboard::PasteString()
{
    const QMimeData* m = Mime();
    if (!m || !m->hasText()) return String();
    return String::FromQString(m->text());
}

bool Clipboard::CopyText(std::string_view text)
{
    SyncPending();
    Current().hasText = true;
    // The bytes reach Qt's text through UTF-8, and PasteText takes the same way back.
    Current().text = QString::fromStdString(Win::ToUtf8(text));
    return HandOver();
}

std::string Clipboard::PasteText()
{
    const QMimeData* m = Mime();
    if (!m || !m->hasText()) return std::string();
    return Win::FromUtf8(m->text().toUtf8().toStdString());
}

bool Clipboard::CopyBitmap(const Bitmap& bitmap)
{
    // Refused before the set is touched, so the clipboard keeps what it had.
    if (bitmap.IsEmpty()) return false;
    SyncPending();
    Current().hasImage = true;
    Current().image = bitmap.GetImage();
    return HandOver();
}

Bitmap Clipboard::PasteBitmap()
{
    const QMimeData* m = Mime();
    if (!m || !m->hasImage()) return Bitmap();
    QImage img = qvariant_cast<QImage>(m->imageData());
    // The image can still be null although one was announced, when the data does not convert to a
    // QImage.
    return img.isNull() ? Bitmap() : Bitmap(img);
}

// Offers the metafile as EMF, as WMF and as a picture. The picture is extra: if the device refuses
// the size or yields an empty bitmap, the two metafile forms are still handed over.
bool Clipboard::CopyGDIMetaFile(const GDIMetaFile& metaFile)
{
    std::vector<uint8_t> emf = metaFile.GetEMFData();
    std::vector<uint8_t> wmf = metaFile.GetWMFData();
    SyncPending();
    Pending& p = Current();
    p.data[QString::fromLatin1(kMimeEmf)] =
        QByteArray(reinterpret_cast<const char*>(emf.data()), static_cast<qsizetype>(emf.size()));
    p.data[QString::fromLatin1(kMimeWmf)] =
        QByteArray(reinterpret_cast<const char*>(wmf.data()), static_cast<qsizetype>(wmf.size()));
    // A picture for programs that read no metafiles: the metafile played
    // at its preferred size, at most 4096 pixels each way.
    VirtualDevice dev;
    dev.ChangeMapMode(metaFile.GetPrefMapMode());
    T_SIZE<short> px = dev.LogicToPixel(metaFile.GetPrefSize());
    // Each side is limited on its own: 5000 by 0 becomes 4096 by 1. The largest result, 4096 by
    // 4096, is 2^24 pixels and well below Bitmap::MAX_PIXELS.
    px = T_SIZE<short>(std::clamp<short>(px.Width(), 1, 4096),
                       std::clamp<short>(px.Height(), 1, 4096));
    if (dev.SetOutputSizePixel(px)) {
        metaFile.Play(&dev);
        Bitmap b = dev.GetBitmap(T_POINT<short>(0, 0), dev.GetOutputSize());
        if (!b.IsEmpty()) {
            // Takes the place of a picture copied before into the same set.
            p.hasImage = true;
            p.image = b.GetImage();
        }
    }
    return HandOver();
}

namespace {
std::vector<uint8_t> Bytes(const QByteArray& a)
{
    return std::vector<uint8_t>(a.begin(), a.end());
}
} // namespace

std::vector<uint8_t> Clipboard::PasteWMFData()
{
    const QMimeData* m = Mime();
    return m ? Bytes(m->data(QString::fromLatin1(kMimeWmf))) : std::vector<uint8_t>();
}

std::vector<uint8_t> Clipboard::PasteEMFData()
{
    const QMimeData* m = Mime();
    return m ? Bytes(m->data(QString::fromLatin1(kMimeEmf))) : std::vector<uint8_t>();
}

bool Clipboard::CopyData(const void* data, uint32_t size, uint32_t format)
{
    if (format == FORMAT_STRING || format == FORMAT_BITMAP || format == FORMAT_GDIMETAFILE ||
        format == FORMAT_FILE)
        return false; // these travel in their own forms
    String type = Exchange::GetMimeType(format);
    // No data is allowed with size 0, which stores an entry without bytes.
    if (type.Len() == 0 || (size > 0 && !data)) return false;
    SyncPending();
    Current().data[type.ToQString()] =
        QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size));
    return HandOver();
}

std::vector<uint8_t> Clipboard::PasteData(uint32_t format)
{
    const QMimeData* m = Mime();
    if (!m) return {};
    // Text comes back as UTF-8 bytes without a closing zero, not in the single-byte form that
    // PasteText gives.
    if (format == FORMAT_STRING) return Bytes(m->text().toUtf8());
    String type = Exchange::GetMimeType(format);
    if (type.Len() == 0) return {};
    return Bytes(m->data(type.ToQString()));
}

uint32_t Clipboard::GetDataSize(uint32_t format)
{
    // Fetches the whole content to measure it. A result of 0 stands for missing and for empty data
    // alike; HasFormat tells them apart.
    return static_cast<uint32_t>(PasteData(format).size());
}

bool Clipboard::CopyFiles(const std::vector<String>& paths)
{
    if (paths.empty()) return false;
    SyncPending();
    QList<QUrl> urls;
    for (const String& p : paths)
        urls.append(QUrl::fromLocalFile(QString::fromStdString(p.ToUtf8())));
    // The new list replaces the earlier one and is not appended to it.
    Current().urls = urls;
    return HandOver();
}

std::vector<String> Clipboard::PasteFiles()
{
    std::vector<String> out;
    const QMimeData* m = Mime();
    if (!m || !m->hasUrls()) return out;
    for (const QUrl& u : m->urls())
        if (u.isLocalFile()) out.push_back(String::FromQString(u.toLocalFile()));
    return out;
}

} // namespace SV
