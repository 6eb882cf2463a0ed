#pragma once
// Errors raised by the core. Messages are in Portuguese and meant for the user.
#include <stdexcept>
#include <string>

namespace tarvo {

// A failure the user should see: text and the caption of the message box.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, std::string caption = "Erro")
        : std::runtime_error(message), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }

private:
    std::string caption_;
};

} // namespace tarvo
