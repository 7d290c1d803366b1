// A ZIP archive of stored (uncompressed) entries, made in memory: what a 3MF
// file is, a package of parts, each with its CRC-32. Entries are written
// straight into the archive, so that a long part is never held twice.
//
// Every entry is dated 1980-01-01 00:00, the format's first day: the same
// contents give the same bytes. No ZIP64: an entry or an archive past 4 GiB
// is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ZipArchive {
    std::vector<unsigned char> bytes;
    struct Entry {
        std::string name;
        std::size_t headerAt;  // its local header's offset
        std::uint32_t crc, size;
    };
    std::vector<Entry> entries;
    std::size_t openHeaderAt = 0;  // the entry being written
};

// CRC-32 (ISO-HDLC: reflected 0xEDB88320, as ZIP and PNG use it) of size
// bytes, continued from crc (0 to start).
std::uint32_t crc32(const unsigned char* data, std::size_t size, std::uint32_t crc = 0);

// Starts an entry: its data is what is appended to archive.bytes until
// endZipEntry.
void beginZipEntry(ZipArchive& archive, const std::string& name);

// Ends the entry begun last. False when it is larger than 4 GiB.
bool endZipEntry(ZipArchive& archive);

// The central directory and its end record, after the last entry. False when
// the archive would pass 4 GiB or 65,535 entries.
bool finishZip(ZipArchive& archive);
