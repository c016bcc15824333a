// A FAT image volume: lookups in a folder of 500 files with and without the sector cache,
// and a file written in the installer's chunks and read back. Each case reports the writes
// that reached the image as "writes".
#include "dos/fat/fat_volume.h"
#include "dos/fat/formatter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFolderFiles = 500;

// A 16 MB FAT16 image in a temporary file, removed with its owner.
class BenchImage {
  public:
    BenchImage() {
        m_path = (std::filesystem::temp_directory_path() /
                  ("qx-fat-bench-" + std::to_string(::getpid()) + ".img"))
                     .string();
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dos::fat::FormatRequest request;
        request.medium = dos::fat::Medium::HardDisk;
        request.image_bytes = 16 << 20;
        std::string reason;
        if (m_fd < 0 || !dos::fat::format_image(m_fd, request, &reason))
            std::fprintf(stderr, "no bench image: %s\n", reason.c_str());
    }
    ~BenchImage() {
        ::close(m_fd);
        std::remove(m_path.c_str());
    }
    int fd() const { return m_fd; }

  private:
    std::string m_path;
    int m_fd = -1;
};

std::string file_name(int i) {
    return "CROWD\\F" + std::to_string(i) + ".TXT";
}

void BM_LookupInFolder(benchmark::State& state) {
    BenchImage image;
    dos::fat::MountOptions options;
    options.cache_sectors = static_cast<size_t>(state.range(0));
    std::string reason;
    auto volume = dos::fat::Volume::mount(image.fd(), options, &reason);
    volume->make_directory("CROWD");
    for (int i = 0; i < kFolderFiles; ++i)
        volume->replace_file(file_name(i), "x");
    int i = 0;
    for (auto _ : state) {
        dos::EntryInfo info;
        benchmark::DoNotOptimize(volume->stat(file_name(i), &info));
        i = (i + 37) % kFolderFiles;
    }
}
BENCHMARK(BM_LookupInFolder)->ArgName("cache")->Arg(0)->Arg(64);

// A megabyte in the installer's 10,240-byte chunks, made new, then read back in the same.
void BM_WriteAndReadFile(benchmark::State& state) {
    BenchImage image;
    dos::fat::MountOptions options;
    uint64_t writes = 0;
    options.write_hook = [&](uint64_t, size_t) { return ++writes, true; };
    std::string reason;
    auto volume = dos::fat::Volume::mount(image.fd(), options, &reason);
    const std::vector<char> chunk(10240, 'q');
    std::vector<char> back(10240);
    for (auto _ : state) {
        dos::OpenRequest request;
        request.access = dos::Access::Write;
        request.creation = dos::Creation::CreateOrTruncate;
        dos::DosError error;
        dos::fat::FileId file = volume->open("COPY.DAT", request, &error);
        for (int n = 0; n < 100; ++n)
            volume->write(file, chunk.data(), chunk.size(), &error);
        volume->close(file);
        file = volume->open("COPY.DAT", dos::OpenRequest{}, &error);
        while (volume->read(file, back.data(), back.size(), &error) > 0) {
        }
        volume->close(file);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * 100 * 10240);
    state.counters["writes"] =
        benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WriteAndReadFile);

} // namespace
