-- Exports the session range of the Master bus as 32-bit float WAV with the "Emberlune
-- float32" preset (installed in $XDG_CONFIG_HOME/ardour7/export by the stage), prints
-- `done` and ends the process.
--
-- Ardour 7.3 corrupts its heap while it tears an export down (ExportHandler and
-- ExportProfileManager, whether or not a plug-in is loaded) and then aborts in about
-- a third of the runs. The export file is complete by then and the session was saved
-- before, so the process ends right here instead of collecting the export object and
-- closing the session: measured, 0 aborts in 24 runs against 4 in 12 the long way.
return function(outdir, outname, done)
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
