// A launch of the program reduced to its single-instance start, for the
// tests that start many at the same moment as real processes:
//   instance_launch CONFIG_FOLDER PRIVATE_FOLDER START_AT_MS REPORT_FOLDER PATH EXPECTED
// (PRIVATE_FOLDER: the folder of the user's own for the socket, "-" for
// none) waits until the system clock reads START_AT_MS (milliseconds since the
// epoch), then starts with PATH as its one path. The launch that becomes
// the program writes "first-<pid>" in REPORT_FOLDER with its own path and
// each path handed to it, one a line, and ends once it holds EXPECTED
// paths (or after 5 seconds); one that hands over writes "handed-<pid>";
// one that neither gets nor hands over writes "failed-<pid>" and exits 3.

#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "ui/app/SingleInstance.h"

int main(int argc, char** argv) {
  if (argc != 7) return 2;
  QCoreApplication app(argc, argv);
  const std::string config = argv[1];
  const std::string own = argv[2] == std::string("-") ? std::string() : argv[2];
  const std::chrono::system_clock::time_point at{std::chrono::milliseconds(std::stoll(argv[3]))};
  const std::string report = std::string(argv[4]) + "/";
  const std::string path = argv[5];
  const std::size_t expected = std::stoul(argv[6]);
  std::this_thread::sleep_until(at);

  using trimora::ui::SingleInstance;
  SingleInstance instance(trimora::ui::instancePlaces(config, own));
  const std::string pid = std::to_string(::getpid());
  switch (instance.start({path})) {
    case SingleInstance::Start::HandedOver:
      std::ofstream(report + "handed-" + pid) << path << "\n";
      return 0;
    case SingleInstance::Start::First: break;
    default:
      std::ofstream(report + "failed-" + pid) << path << "\n";
      return 3;
  }
  std::ofstream first(report + "first-" + pid);
  first << path << "\n" << std::flush;
  std::size_t held = 1;
  QObject::connect(&instance, &SingleInstance::opened, &app,
                   [&](const std::vector<std::string>& paths) {
                     for (const std::string& p : paths) first << p << "\n" << std::flush;
                     held += paths.size();
                     if (held >= expected) QCoreApplication::quit();
                   });
  if (held >= expected) return 0;
  QTimer::singleShot(5000, &app, &QCoreApplication::quit);
  return app.exec();
}
