// Stands in for the page while web/ has no build of its own.
const root = document.getElementById("root");
root.textContent = "vexan：页面尚未构建";
