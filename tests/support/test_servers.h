#pragma once
// Real HTTP and FTP servers on 127.0.0.1 for tests: the ones the rehearsal
// program web_server runs (tools/web_server), each on a port held for the
// object's whole life and stopped when the object goes. A stopped server's
// port keeps refusing connections: tests run in parallel, and a server of
// another test must never take over an address that a test expects to be gone.
#include "tools/web_server/web_server.h"

namespace testservers {

using tools::freePort;
using tools::FtpServer;
using tools::HttpServer;
using tools::portAnswers;
using tools::PythonServer;
using tools::ReservedPort;

}  // namespace testservers
