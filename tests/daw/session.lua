-- What the stage's Lua steps share: opening a saved session, and exporting it.
local session = {}

-- Opens the session and returns its track "Verb". For VST3 the plug-in folder is set
-- first: headless Ardour reads only the scanner's cache, and only before the engine starts.
function session.open(dir, name, format)
  if format == "VST3" then
    ARDOUR.config():set_plugin_path_vst3(assert(os.getenv("EMBERLUNE_VST3_DIR"), "EMBERLUNE_VST3_DIR unset"))
  end
  assert(load_session(dir, name), "load_session failed")
  local track = Session:route_by_name("Verb")
  assert(not track:isnil(), "no track Verb")
  return track
end

-- Exports the session range of the Master bus as 32-bit float WAV with the "Emberlune
-- float32" preset (installed in $XDG_CONFIG_HOME/ardour7/export by the stage), prints
-- `done` and ends the process.
--
-- Ardour 7.3 corrupts its heap while it tears an export down (ExportHandler and
-- ExportProfileManager, whether or not a plug-in is loaded) and then aborts in about
-- a third of the runs. The export file is complete by then and the session was saved
-- before, so the process ends right here instead of collecting the export object and
-- closing the session: measured, 0 aborts in 24 runs against 4 in 12 the long way.
function session.exportAndExit(outdir, outname, done)
  local e = Session:simple_export()
  e:set_name(outname); e:set_folder(outdir)
  e:set_range(Session:current_start_sample(), Session:current_end_sample())
  assert(e:set_preset("7e57f10a-7e57-4e57-8e57-7e57f10a7e57"), "export preset 'Emberlune float32' not found")
  assert(e:check_outputs(), "no master outputs")
  assert(e:run_export(), "export failed")
  print(string.format("exported %s/%s.wav", outdir, outname))
  print(done)
  io.stdout:flush()
  os.exit(0)
end

return session
