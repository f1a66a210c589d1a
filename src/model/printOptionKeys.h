#pragma once
// The print options a study's report data starts with, copied from the
// workstation's default options, in the order the report options dialog
// walks them too.
#include <array>

inline constexpr std::array<const char*, 24> kPrintOptionKeys = {
    "printSummaryTable",
    "printBradyTable",
    "printBPMGraphic",
    "printRRGraphic",
    "printPVCGraphic",
    "printPSVCGraphic",
    "printSTGraphic",
    "printSTTable",
    "printHRVTimeGraphic",
    "printHRVTimeTable",
    "printHRVFreqGraphic",
    "printHRVFreqTable",
    "printQTGraphic",
    "printPRGraphic",
    "printCompleteEvent",
    "printFullDisclosure",
    "fullDisclosureStartTime",
    "fullDisclosureEndTime",
    "fullDisclosureMinutesPerPage",
    "fullDisclosureHeightFactor",
    "fullDisclosurePrintChannel(0)",
    "fullDisclosurePrintChannel(1)",
    "fullDisclosurePrintChannel(2)",
    "fullDisclosurePrintChannel(3)",
};
