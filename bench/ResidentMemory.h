#pragma once
// The resident set of this process, for benchmarks of peak memory.
#include <fstream>
#include <string>

// A field of /proc/self/status in bytes, or -1.
inline double statusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) * 1024.0;
    return -1;
}

// Sets the peak of the resident set back to its present size.
inline bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}
