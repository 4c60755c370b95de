#pragma once
// Where the game keeps its save files: the --save option when given, else
// $XDG_DATA_HOME/ricochet, else ~/.local/share/ricochet.
#include <string>

class SaveDirectory {
public:
    // The directory to use (not created). False with a reason when none can be found.
    static bool Resolve(const std::string& saveOption, std::string& out, std::string& error);
    // Creates the directory and its missing parents. False with a reason on failure.
    static bool Create(const std::string& dir, std::string& error);
};
