#pragma once
#include <cstdint>

namespace zelkor {

// Numbered pipeline properties. Each id lives in one of the four value maps of vexaov::PropertiesHolder
// (S string, P pointer, B bool, U unsigned); id 5 is not used.
struct ZelkorProperty {
  enum Id : std::uint32_t {
    InputFile = 0,                // S raw trace file
    InputFromFiles = 1,           // B inputs are files (ids 2 and 0), else the memory buffer (ids 7, 8)
    UBootStage2File = 2,          // S U-Boot trace decoded before the input file; empty = none
    EtmImageListFile = 3,         // S ETMv4 image list file
    EtmImageFolder = 4,           // S folder of the images of id 3
    ProcessorParameter = 6,       // U OS kind handed to every processor
    InputBufferAddress = 7,       // P input buffer when id 1 is false
    InputBufferLength = 8,        // U its length
    OutputFile = 9,               // S row output file; empty = none
    OutputFormat = 10,            // S "txt", "csv" or "none"
    OutputToFile = 11,            // B rows go to the output file, else standard output
    OutputEnabled = 12,           // B rows are written at all
    IncludeSync = 13,             // B the stream holds frame synchronisation packets
    ShowProgress = 14,            // B print the percentage after each chunk
    ConfigurationFile = 15,       // S platform description (or STM description)
    NexusDescriptionFile = 16,    // S Nexus message description
    SocName = 17,                 // S SoC name of the platform description
    ChunkSize = 18,               // U bytes read per chunk
    TimelineEnabled = 19,         // B
    HierarchicalEnabled = 20,     // B
    CodeCoverageEnabled = 21,     // B
    ProcessorFlag22 = 22,         // B reserved
    CodeCoverageOptions = 23,     // S
    ProcessorText24 = 24,         // S reserved
    NextEventIndex = 25,          // U index of the next output row
    StmTextMode = 26,             // B
    StmRequireAsync = 27,         // B
    StatisticsOnly = 28,          // B
    StatisticsFile = 29,          // S output folder / output stem + ".gems"
    NexusArchitectureCode = 30,   // U
    NexusDescriptionFolder = 31,  // S
  };
};

}  // namespace zelkor
