#pragma once

#include "CommandLine.h"

#include <iosfwd>

/** Prints the parameters and the factory presets. */
void listParametersAndPresets (std::ostream& out);

/** Runs a render (or the demo) as the options say. Messages go to err, the summary to
    out. Returns the process exit code: 0 on success, 1 when something was wrong, in
    which case nothing has been written. */
int runRenderJob (const RenderOptions& options, std::ostream& out, std::ostream& err);
