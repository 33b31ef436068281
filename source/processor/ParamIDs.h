#pragma once

/** The parameter IDs, as the host and saved projects know them. Everything that names
    a parameter uses these constants. */
namespace ParamIDs
{
inline constexpr const char* mix           = "mix";
inline constexpr const char* decay         = "decay";
inline constexpr const char* damping       = "damping";
inline constexpr const char* predelay      = "predelay";
inline constexpr const char* diffusion     = "diffusion";
inline constexpr const char* modDepth      = "modDepth";
inline constexpr const char* modRate       = "modRate";
inline constexpr const char* lowCut        = "lowCut";
inline constexpr const char* highCut       = "highCut";
inline constexpr const char* duckDepth     = "duckDepth";
inline constexpr const char* duckThreshold = "duckThreshold";
inline constexpr const char* duckAttack    = "duckAttack";
inline constexpr const char* duckRelease   = "duckRelease";
inline constexpr const char* duckEnabled   = "duckEnabled";
// Added in version hint 2, after the fourteen, whose IDs and host order stay.
inline constexpr const char* predelaySync  = "predelaySync";
inline constexpr const char* predelayNote  = "predelayNote";

/** Host order. */
inline constexpr const char* all[] { mix, decay, damping, predelay, diffusion, modDepth, modRate,
                                     lowCut, highCut, duckDepth, duckThreshold, duckAttack,
                                     duckRelease, duckEnabled, predelaySync, predelayNote };
} // namespace ParamIDs
