/*
 * Writes a ZIP archive front to back into one byte vector. An entry's local header goes out before
 * its data, with zeros for the CRC and sizes, which endZipEntry patches once the data's length is
 * known. The entries list keeps each name, offset, CRC and size, from which finishZip writes the
 * central directory. Entries cannot be nested: each needs its begin and end before the next
 * begins, and finishZip comes last.
 */
#include "export/zipPackage.h"

#include <array>
#include <limits>

#include "export/fileBytes.h"

namespace {

// Written lowest byte first, so this one appears in the file as 50 4b 03 04, the letters PK
// leading.
constexpr std::uint32_t localHeaderSignature = 0x04034b50;
constexpr std::uint32_t centralHeaderSignature = 0x02014b50;
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint16_t versionNeeded = 10;  // 1.0: stored entries
// Years since 1980 from bit 9, the month from bit 5 and the day below them, which makes 33.
constexpr std::uint16_t dosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr std::uint16_t dosTime = 0;
// The header without its name: 4 bytes of signature, 24 of common fields and 2 for the extra
// field's length.
constexpr std::size_t localHeaderSize = 30;
constexpr std::size_t maxSize = std::numeric_limits<std::uint32_t>::max();

// Entry n is what eight single-bit steps make of the byte n, so that crc32 can take a byte at a
// time. For n = 128, seven shifts bring the bit down to 1 and the eighth step leaves 0xEDB88320.
constexpr std::array<std::uint32_t, 256> crcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> crcBytes = crcTable();

// Overwrites four bytes that must already be there, lowest byte first; the vector does not grow.
void patch32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        out[at + k] = static_cast<unsigned char>((value >> (8 * k)) & 0xff);
}

// The fields that the local and the central header share, from "version
// needed" to the name's length.
void putCommonFields(std::vector<unsigned char>& out, std::uint32_t crc, std::uint32_t size,
                     std::size_t nameLength)
{
    appendLittleEndian16(out, versionNeeded);
    appendLittleEndian16(out, 0);  // flags: sizes in the header, names in ASCII
    appendLittleEndian16(out, 0);  // method: stored
    appendLittleEndian16(out, dosTime);
    appendLittleEndian16(out, dosDate);
    appendLittleEndian32(out, crc);
    appendLittleEndian32(out, size);  // compressed size: stored, the same
    appendLittleEndian32(out, size);
    appendLittleEndian16(out, static_cast<std::uint16_t>(nameLength));
}

}  // namespace

std::uint32_t crc32(const unsigned char* data, std::size_t size, std::uint32_t crc)
{
    // The inversion here undoes the one on return, so passing an earlier result as crc carries on
    // as if the two blocks were one.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = crcBytes[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

void beginZipEntry(ZipArchive& archive, const std::string& name)
{
    archive.openHeaderAt = archive.bytes.size();
    appendLittleEndian32(archive.bytes, localHeaderSignature);
    putCommonFields(archive.bytes, 0, 0, name.size());  // CRC and sizes patched at the end
    appendLittleEndian16(archive.bytes, 0);  // no extra field
    archive.bytes.insert(archive.bytes.end(), name.begin(), name.end());
    archive.entries.push_back({name, archive.openHeaderAt, 0, 0});
}

bool endZipEntry(ZipArchive& archive)
{
    ZipArchive::Entry& entry = archive.entries.back();
    // A header at offset 0 with a name of 19 characters has its data from byte 49.
    const std::size_t dataAt = entry.headerAt + localHeaderSize + entry.name.size();
    const std::size_t size = archive.bytes.size() - dataAt;
    if (size > maxSize)
        return false;
    entry.size = static_cast<std::uint32_t>(size);
    entry.crc = crc32(archive.bytes.data() + dataAt, size);
    // The CRC follows 4 bytes of signature and five 16-bit fields, hence 14; the two sizes come
    // after it. These offsets and localHeaderSize must change together with putCommonFields.
    patch32(archive.bytes, entry.headerAt + 14, entry.crc);
    patch32(archive.bytes, entry.headerAt + 18, entry.size);
    patch32(archive.bytes, entry.headerAt + 22, entry.size);
    return true;
}

bool finishZip(ZipArchive& archive)
{
    std::vector<unsigned char>& out = archive.bytes;
    const std::size_t directoryAt = out.size();
    // Every local header lies before the directory, so this test also covers the narrowing of each
    // headerAt below.
    if (directoryAt > maxSize || archive.entries.size() > 0xffff)
        return false;
    for (const ZipArchive::Entry& entry : archive.entries) {
        appendLittleEndian32(out, centralHeaderSignature);
        appendLittleEndian16(out, versionNeeded);  // made by: MS-DOS, 1.0
        putCommonFields(out, entry.crc, entry.size, entry.name.size());
        appendLittleEndian16(out, 0);  // extra field
        appendLittleEndian16(out, 0);  // comment
        appendLittleEndian16(out, 0);  // disk
        appendLittleEndian16(out, 0);  // internal attributes
        appendLittleEndian32(out, 0);  // external attributes
        appendLittleEndian32(out, static_cast<std::uint32_t>(entry.headerAt));
        out.insert(out.end(), entry.name.begin(), entry.name.end());
    }
    const std::size_t directorySize = out.size() - directoryAt;
    // By now the directory has been appended, so after a false return the bytes are no usable
    // archive and the caller has to drop them.
    if (out.size() > maxSize)
        return false;
    appendLittleEndian32(out, endSignature);
    appendLittleEndian16(out, 0);  // this disk
    appendLittleEndian16(out, 0);  // the directory's disk
    // The count goes in twice, for this disk and for the whole archive, which are the same here.
    appendLittleEndian16(out, static_cast<std::uint16_t>(archive.entries.size()));
    appendLittleEndian16(out, static_cast<std::uint16_t>(archive.entries.size()));
    appendLittleEndian32(out, static_cast<std::uint32_t>(directorySize));
    appendLittleEndian32(out, static_cast<std::uint32_t>(directoryAt));
    appendLittleEndian16(out, 0);  // comment
    return true;
}
