#pragma once

namespace zorva::standin {

class StandInServer;

// The service's behaviour the app needs for the demo mode: each area of the
// app adds the endpoints it calls.
void installDemoService(StandInServer& server);

}  // namespace zorva::standin
