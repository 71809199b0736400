// Duplicating and synchronizing a generated web folder of 10000 files.
// Usage: duplicate_bench [files]   (default 10000)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Dialogs.h"
#include "duplicate/DupFiles.h"
#include "duplicate/DuplicateJob.h"
#include "platform/Files.h"
#include "platform/Folders.h"

using namespace trimora;

namespace {

// Answers every question with Cancel at once, so that no run waits for a person.
class Answers : public Dialogs {
 public:
  DialogButton show(const DialogRequest&) override { return DialogButton::Cancel; }
};

// Ends the program if the file cannot be opened or is not written in full, since a web folder with
// gaps would make the figures meaningless.
void writePlain(const std::string& path, const std::string& data, std::time_t when) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ::close(fd);
  // Set after the data is written, because writing changes the modification time.
  dup::setModificationTime(path, when);
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
  platform::TempFolder tmp;
  if (!tmp.ok()) return 1;
  const std::string web = tmp.path() + "Sites/shop/";
  const std::string output = tmp.path() + "Rerozovar Output/";
  platform::makeDirectories(web);
  platform::makeDirectories(output);

  // 100 files a folder, two levels deep, pages of about 2 KB.
  static const char* kExt[] = {".html", ".html", ".html", ".css", ".js", ".gif", ".jpg", ".pdf"};
  const std::string page(2048, 'x');
  const std::time_t old = 1500000000;
  for (int i = 0; i < files; ++i) {
    // Integer division spreads the files: number 1234 becomes s1/d12/f1234.html, as 1234 % 8 is 2.
    const std::string folder = web + "s" + std::to_string(i / 1000) + "/d" + std::to_string(i / 100) + "/";
    // The first file of every hundred makes the folder for the other 99.
    if (i % 100 == 0) platform::makeDirectories(folder);
    writePlain(folder + "f" + std::to_string(i) + kExt[i % 8], page, old);
  }

  Settings settings;
  // The generated .pdf files, one in eight, are not in this list, so the runs also meet files
  // outside the chosen extensions.
  settings.set("FileExtensions", std::vector<std::string>{".html", ".htm", ".css", ".js", ".gif", ".jpg", ".png"});
  settings.set("ConsiderCase", true);
  settings.set("OptimizeJPEGimages", true);
  settings.set("OptimizePNGimages", true);
  DuplicateJobPaths paths;
  paths.thisWebFolderPath = web;
  paths.WebFolderName = "shop";
  paths.RerozovarOutputPath = output;
  paths.dataFolder = tmp.path() + "config/";
  Answers answers;

  // Each call builds a new job over the same folders, so a run starts from what the earlier ones
  // left on disk and the order of the calls matters. The time includes building the job.
  auto run = [&](DuplicateMode mode, const char* what) {
    auto start = std::chrono::steady_clock::now();
    DuplicateJob job(mode, settings, paths, nullObserver(), answers);
    DuplicateJobResult r = job.run();
    std::printf("%-44s %8.3f s  (copied %ld, deleted %ld)\n", what, seconds(start), r.filesCopied,
                r.itemsDeleted);
    return r;
  };

  // For 10000 files this is 100 inner folders plus 10 outer ones, 110 in all.
  std::printf("web folder of %d files in %d folders\n", files, files / 100 + files / 1000);
  run(DuplicateMode::Duplicate, "duplicate (with backup copy)");
  run(DuplicateMode::Synchronize, "synchronize, nothing changed");

  // 1% changed, 0.5% new, 0.5% gone from the web folder.
  for (int i = 0; i < files; i += 100) {
    const std::string folder = web + "s" + std::to_string(i / 1000) + "/d" + std::to_string(i / 100) + "/";
    // The rewritten file is 7 bytes longer and 60 seconds newer, so it differs in both size and
    // time.
    writePlain(folder + "f" + std::to_string(i) + kExt[i % 8], page + "changed", old + 60);
    // Multiples of 200 add a file, the other hundreds delete the neighbour of the changed file. At
    // i = 100 that is f101.gif, so the name has to be built by the same rule as in the first loop.
    // With 10000 files this makes 100 changed, 50 new and 50 gone.
    if (i % 200 == 0) writePlain(folder + "new" + std::to_string(i) + ".html", page, old);
    else ::unlink((folder + "f" + std::to_string(i + 1) + kExt[(i + 1) % 8]).c_str());
  }
  run(DuplicateMode::Synchronize, "synchronize, 2% of the files changed");
  run(DuplicateMode::Refresh, "refresh");
  return 0;
}
