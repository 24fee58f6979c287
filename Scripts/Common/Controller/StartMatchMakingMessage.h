#pragma once
// Starts a search for a rank match: from the home screen's rank button or the result screen's
// play-again. Plain record, any thread.

namespace Whitmoor::Scripts::Common::Controller {

struct StartMatchMakingMessage {
    // The player asks to be Jack in the coming match; passed to the backend unchanged.
    bool IsUseJackTicket = false;
};

}  // namespace Whitmoor::Scripts::Common::Controller
