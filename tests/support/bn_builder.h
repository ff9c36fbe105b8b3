// BnBuilder: writes .bn files record by record with any form, key and sector number, so tests
// can make the files the writer never produces (junk pairs, long forms, bad check pairs).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/app/check_values.h"
#include "core/catalogue/catalogue_block.h"
#include "core/catalogue/fat_record.h"
#include "core/files/bn_key.h"

namespace kadexa::test {

struct BnRecord {
    std::uint8_t type = 1;
    bool long_form = false;
    std::uint8_t long_extra = 1;  // the second byte is (T ^ 0xFF) + this in the long form
    std::uint32_t sector = 0;
    std::uint8_t key = 0x35;
    std::uint8_t check_sum_delta = 0;  // added to the correct sum byte to spoil it
};

class BnBuilder {
public:
    std::vector<std::uint8_t> bytes;

    BnBuilder& raw(std::span<const std::uint8_t> b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }

    BnBuilder& record(const BnRecord& r, std::span<const std::uint8_t> plain) {
        const std::uint8_t t = static_cast<std::uint8_t>(0xD0 + r.type);
        const std::uint8_t u =
            static_cast<std::uint8_t>((t ^ 0xFF) + (r.long_form ? r.long_extra : 0));
        const std::size_t len = plain.size() - 1;
        hdr_[0] = t;
        hdr_[1] = u;
        std::size_t n = 6;
        if (r.long_form) {
            hdr_[2] = static_cast<std::uint8_t>(r.sector >> 8);
            hdr_[3] = static_cast<std::uint8_t>(r.sector);
            hdr_[4] = r.key;
            hdr_[5] = static_cast<std::uint8_t>(len >> 8);
            hdr_[6] = static_cast<std::uint8_t>(len);
            n = 7;
        } else {
            hdr_[2] = static_cast<std::uint8_t>(r.sector);
            hdr_[3] = r.key;
            hdr_[4] = static_cast<std::uint8_t>(len >> 8);
            hdr_[5] = static_cast<std::uint8_t>(len);
        }
        if (r.type == 0) h_ = n;
        std::vector<std::uint8_t> stored(plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            stored[i] = files::scramble_byte(plain[i], r.key);
        }
        CheckPair c = check_pair(stored);
        c.add(std::span<const std::uint8_t>(hdr_).first(h_));
        bytes.insert(bytes.end(), hdr_.begin(), hdr_.begin() + static_cast<std::ptrdiff_t>(n));
        bytes.insert(bytes.end(), stored.begin(), stored.end());
        bytes.push_back(static_cast<std::uint8_t>(c.sum + r.check_sum_delta));
        bytes.push_back(c.xr);
        return *this;
    }

    // Header record data: image length minus 1, check value, identification, 128 zeros.
    static std::vector<std::uint8_t> header_data(std::uint32_t image_bytes, std::uint16_t check,
                                                 const std::array<std::uint8_t, 8>& id = {}) {
        std::vector<std::uint8_t> d(142, 0);
        const std::uint32_t last = image_bytes - 1;
        d[0] = static_cast<std::uint8_t>(last >> 24);
        d[1] = static_cast<std::uint8_t>(last >> 16);
        d[2] = static_cast<std::uint8_t>(last >> 8);
        d[3] = static_cast<std::uint8_t>(last);
        d[4] = static_cast<std::uint8_t>(check >> 8);
        d[5] = static_cast<std::uint8_t>(check);
        for (std::size_t i = 0; i < 8; ++i) d[6 + i] = id[i];
        return d;
    }

private:
    std::array<std::uint8_t, 7> hdr_{};
    std::size_t h_ = 0;
};

// A catalogue block with the given entries and signature 0xA11E.
inline std::vector<std::uint8_t> catalogue_block(std::span<const KDX_FatData> entries,
                                                 std::uint16_t signature = 0xA11E) {
    KDX_FatHeader header;
    header.Signature = signature;
    header.FormatWord = 512;
    return files::write_catalogue_block(header, entries);
}

inline KDX_FatData entry(std::uint8_t kind, const char* name, std::uint32_t start,
                         std::uint32_t sectors) {
    KDX_FatData e;
    e.Kind = kind;
    e.Name = catalogue::make_fat_text(name);
    e.Start = start;
    e.Sectors = sectors;
    return e;
}

}  // namespace kadexa::test
