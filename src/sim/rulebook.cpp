/*
 * Decides which player names are allowed and which of two runs stands higher.
 */
#include "sim/rulebook.h"

bool ValidPlayerName(const std::string& name)
{
    if (name.empty() || name.size() > static_cast<size_t>(playerNameMaxLength)) return false;
    bool visible = false;
    for (char c : name) {
        // A small letter comes back as its capital, so a name containing one is refused, not
        // converted.
        if (NameCharacter(static_cast<unsigned char>(c)) != c) return false;
        if (c != ' ') visible = true;
    }
    return visible;
}

char NameCharacter(int codepoint)
{
    if (codepoint >= 'a' && codepoint <= 'z') return static_cast<char>(codepoint - 'a' + 'A');
    if ((codepoint >= 'A' && codepoint <= 'Z') || (codepoint >= '0' && codepoint <= '9') || codepoint == ' ' ||
        codepoint == '-' || codepoint == '_')
        return static_cast<char>(codepoint);
    return 0;
}

// Equal runs rank above each other in neither direction, as a sort's strict ordering requires.
bool RanksAbove(const RankedRun& run, const RankedRun& other)
{
    if (run.sectors != other.sectors) return run.sectors > other.sectors;
    if (run.detectedStep != other.detectedStep) return run.detectedStep < other.detectedStep;
    return run.submission < other.submission;
}
