-- ardour7-lua reopen.lua SESSION_DIR NAME FORMAT PLUGIN_NAME OUT_DIR OUT_NAME
-- Reopens the saved session without saving it, prints the values the plug-in's
-- parameters came back with (VST3: "restored 'Name' = normalised"), and exports again.
io.stdout:setvbuf("no")
local dir, name, format, pname, outdir, outname = arg[1], arg[2], arg[3], arg[4], arg[5], arg[6]
local session = dofile(debug.getinfo(1, "S").source:sub(2):match("^(.*/)") .. "session.lua")
do -- references to session objects live in this block only
  local track = session.open(dir, name, format)
  local proc, i = nil, 0
  while true do
    local p = track:nth_plugin(i); if p:isnil() then break end
    if p:name() == pname then proc = p end
    i = i + 1
  end
  assert(proc and not proc:to_insert():isnil(), "the plug-in did not come back (unknown processor?)")
  local insert = proc:to_insert(); local plug = insert:plugin(0)
  if format == "VST3" then
    local c = 0
    for j = 0, plug:parameter_count() - 1 do
      if plug:parameter_is_control(j) and plug:parameter_is_input(j) then
        print(string.format("restored '%s' = %.9g", plug:parameter_label(j), ARDOUR.LuaAPI.get_plugin_insert_param(insert, c)))
        c = c + 1
      end
    end
  end
  session.exportAndExit(outdir, outname, "OK reopen") -- ends the process
end
