# The demo title's profile: the demo reads a digital pad, its car and its start gantry are
# drawn from the model registry the build writes beside this file (tools/demo_models.py), and
# it describes its race's world, on the stage the build writes beside it too
# (tools/demo_stage.py).
analog off
objects registry=models/registry.txt
describes_world
