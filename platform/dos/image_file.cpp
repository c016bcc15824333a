#include "dos/image_file.h"

#include <utility>

namespace dos {

ImageFile::~ImageFile() {
    if (m_id)
        m_volume.close(m_id);
}

int64_t ImageFile::read(void* buffer, size_t count, DosError* error) {
    return m_volume.read(m_id, buffer, count, error);
}

int64_t ImageFile::write(const void* buffer, size_t count, DosError* error) {
    return m_volume.write(m_id, buffer, count, error);
}

int64_t ImageFile::seek(int64_t offset, SeekOrigin origin, DosError* error) {
    return m_volume.seek(m_id, offset, origin, error);
}

int64_t ImageFile::length(DosError* error) {
    return m_volume.length(m_id, error);
}

bool ImageFile::close() {
    return m_volume.close(std::exchange(m_id, 0)) == DosError::None;
}

bool ImageFile::discard() {
    return m_volume.discard(std::exchange(m_id, 0)) == DosError::None;
}

void ImageFile::abandon() {
    // A file written in place already stands where it is: the volume then closes it as such.
    m_volume.discard(std::exchange(m_id, 0));
}

} // namespace dos
