// Builds ZIP archives in memory with libzip, for tests that need exact
// entries: compression per entry, Unix modes, hostile names.
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>

class ZipBuilder {
  public:
    ZipBuilder() {
        src_ = zip_source_buffer_create(nullptr, 0, 0, nullptr);
        zip_source_keep(src_);  // the finished bytes are read from it after closing
        za_ = zip_open_from_source(src_, ZIP_TRUNCATE, nullptr);
        if (!za_) throw std::runtime_error("zip_open_from_source");
    }
    ~ZipBuilder() {
        if (za_) zip_discard(za_);
        zip_source_free(src_);
    }
    ZipBuilder(const ZipBuilder&) = delete;
    ZipBuilder& operator=(const ZipBuilder&) = delete;

    // `mode` is a full st_mode (file type and permission bits).
    ZipBuilder& Add(const std::string& name, const std::string& content,
                    int32_t method = ZIP_CM_DEFLATE, mode_t mode = S_IFREG | 0644) {
        const std::string& kept = contents_.emplace_back(content);
        zip_source_t* data = zip_source_buffer(za_, kept.data(), kept.size(), 0);
        zip_int64_t index = zip_file_add(za_, name.c_str(), data, ZIP_FL_ENC_GUESS);
        if (index < 0) throw std::runtime_error(zip_strerror(za_));
        zip_set_file_compression(za_, zip_uint64_t(index), method, 0);
        zip_file_set_external_attributes(za_, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(mode) << 16);
        return *this;
    }
    ZipBuilder& AddDir(const std::string& name) {
        if (zip_dir_add(za_, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
            throw std::runtime_error(zip_strerror(za_));
        }
        return *this;
    }

    std::string Finish() {
        if (zip_close(za_) != 0) throw std::runtime_error(zip_strerror(za_));
        za_ = nullptr;
        zip_stat_t st;
        if (zip_source_stat(src_, &st) != 0 || zip_source_open(src_) != 0) {
            throw std::runtime_error("zip_source_open");
        }
        std::string out(st.size, '\0');
        zip_int64_t n = zip_source_read(src_, out.data(), out.size());
        zip_source_close(src_);
        if (n < 0 || zip_uint64_t(n) != st.size) throw std::runtime_error("zip_source_read");
        return out;
    }

  private:
    zip_source_t* src_;
    zip_t* za_;
    std::deque<std::string> contents_;  // libzip reads them only at Finish
};

// Offsets of the fields we patch, per header kind.
struct ZipHeaderFields {
    uint32_t signature;
    size_t method;
    size_t crc;
    size_t uncompressedSize;
};
inline constexpr ZipHeaderFields kLocalHeader{0x04034b50, 8, 14, 22};
inline constexpr ZipHeaderFields kCentralHeader{0x02014b50, 10, 16, 24};

inline void PutLe(std::string& bytes, size_t at, uint32_t v, size_t width) {
    for (size_t i = 0; i < width; ++i)
        bytes[at + i] = char((v >> (8 * i)) & 0xff);
}

// Sets one field in every local and central header alike, so the archive stays
// self-consistent and only the reader's own checks can catch the lie.
inline void PatchAllHeaders(std::string& bytes, size_t ZipHeaderFields::*field, uint32_t value,
                            size_t width) {
    for (const ZipHeaderFields& h : {kLocalHeader, kCentralHeader}) {
        for (size_t at = 0; at + 46 <= bytes.size(); ++at) {
            uint32_t sig = 0;
            for (size_t i = 0; i < 4; ++i)
                sig |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
            if (sig == h.signature) PutLe(bytes, at + h.*field, value, width);
        }
    }
}
