-- ardour7-lua add_plugin.lua SESSION_DIR NAME FORMAT PLUGIN
-- Inserts the plug-in first on track "Verb", at its defaults, and saves the session, for
-- the GUI stage to open. FORMAT and PLUGIN as for insert.lua.
io.stdout:setvbuf("no")
local dir, name, format, plugin = arg[1], arg[2], arg[3], arg[4]
local session = dofile(debug.getinfo(1, "S").source:sub(2):match("^(.*/)") .. "session.lua")
do -- references to session objects live in this block only
  local track = session.open(dir, name, format)
  local proc = ARDOUR.LuaAPI.new_plugin(Session, plugin, ARDOUR.PluginType[format], "")
  assert(not proc:isnil(), "Ardour does not know the " .. format .. " plug-in " .. plugin)
  assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "add_processor failed")
  Session:save_state("", false, false, false, false, false)
end
collectgarbage(); collectgarbage()
close_session()
print("OK add_plugin")
