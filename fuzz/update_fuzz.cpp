// The update server's reply: the version page's entries, what they say
// about this program, and the version codes and texts they carry.

#include "FuzzSupport.h"
#include "update/UpdateCheck.h"
#include "update/ZedodReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trimora::update;
  trimora::fuzz::Input in(data, size);
  const std::string_view body = in.rest();
  const ParsedReply reply = parseReply(body);
  if (reply.kind == ParsedReply::Kind::Entry) {
    convertVersion(reply.entry.version);
    decodeString(reply.entry.changes, true);
    isNewer("00513.000000", reply.entry.version);
  }
  resultOfReply(body, "00513.000000");
  convertVersion(body.substr(0, 40));
  decodeString(body, true);
  return 0;
}
